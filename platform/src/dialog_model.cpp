// The dialog's behaviour: layout in pixels, states, focus, keyboard and mouse.
#include "dialog_model.h"

#include <algorithm>
#include <cctype>

#include "kplat/keys.h"

namespace kplat {
namespace {

// Dialog units to pixels as Windows rounds them.
int mulDiv(int value, int numerator, int denominator) {
    // The 64-bit product cannot overflow, and adding half the denominator rounds halves away from
    // zero: 5 * 6 / 4 becomes (30 + 2) / 4 = 8, and -5 gives -8.
    long long n = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(n >= 0 ? (n + half) / denominator : (n - half) / denominator);
}

// Splits a control's text into its label and the marked letter. "&&" gives a plain '&', only the
// first mark counts, and a single '&' at the very end is dropped. "Save && E&xit" gives the label
// "Save & Exit" with index 8 and letter 'X'.
void parseMnemonic(const char* text, DialogItem* item) {
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        if (*p == '&' && p[1] == '&') {
            item->label += '&';
            ++p;
        } else if (*p == '&' && p[1]) {
            if (item->mnemonicIndex < 0) {
                // The letter itself is added by the next pass of the loop, so the label's present
                // size is the index it will get.
                item->mnemonicIndex = static_cast<int>(item->label.size());
                item->mnemonic = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
            }
        } else if (*p != '&') {
            item->label += *p;
        }
    }
}

bool isButton(ControlKind k) { return k == ControlKind::PushButton || k == ControlKind::DefaultPushButton; }

bool isInteractive(ControlKind k) {
    return k == ControlKind::CheckBox || k == ControlKind::RadioButton || k == ControlKind::ListBox || isButton(k);
}

}  // namespace

// Turns the template's controls into items in the same order. That order matters later: it is the
// Tab order and the drawing order, and the mouse searches it backwards. Bases below 1 are raised
// to 1, as are the dialog's width and height.
DialogModel::DialogModel(const DialogTemplate& t, int baseX, int baseY) {
    baseX = std::max(1, baseX);
    baseY = std::max(1, baseY);
    rowHeight_ = baseY;
    width_ = std::max(1, mulDiv(t.width, baseX, 4));
    height_ = std::max(1, mulDiv(t.height, baseY, 8));
    int group = -1;
    bool previousRadio = false;
    for (int32_t i = 0; i < t.controlCount && t.controls; ++i) {
        const DialogControl& c = t.controls[i];
        DialogItem item;
        item.kind = c.kind;
        item.id = c.id;
        parseMnemonic(c.text, &item);
        const int x0 = mulDiv(c.x, baseX, 4), y0 = mulDiv(c.y, baseY, 8);
        // Both edges are scaled and the size is their difference, so controls that touch in dialog
        // units still touch in pixels. At base 7, two neighbours one unit wide at x 1 and x 2 span
        // pixels 2 to 4 and 4 to 5.
        const int x1 = mulDiv(c.x + std::max<int>(c.width, 0), baseX, 4);
        const int y1 = mulDiv(c.y + std::max<int>(c.height, 0), baseY, 8);
        item.rect = PixelRect{x0, y0, x1 - x0, y1 - y0};
        if (c.kind == ControlKind::RadioButton) {
            // A group is a run of adjacent radio buttons; another kind of control in between, or
            // the template's startsGroup mark, begins a new one.
            if (!previousRadio || c.startsGroup) ++group;
            item.group = group;
        }
        previousRadio = c.kind == ControlKind::RadioButton;
        if (c.kind == ControlKind::ListBox) {
            // For a list the state is the chosen row, and -1 means none.
            item.state = -1;
            for (int32_t n = 0; n < c.itemCount && c.items; ++n) item.items.emplace_back(c.items[n] ? c.items[n] : "");
        }
        if (c.kind == ControlKind::Picture) {
            // A bitmap takes precedence over raw pixels. Raw pixels are copied into the item, so
            // their buffer is not needed after construction.
            if (c.bitmap) {
                decodeDib(c.bitmap, c.bitmapSize, &item.image);
            } else if (c.pixels && c.pixelsWidth > 0 && c.pixelsHeight > 0) {
                item.image.width = c.pixelsWidth;
                item.image.height = c.pixelsHeight;
                item.image.pixels.assign(c.pixels, c.pixels + static_cast<size_t>(c.pixelsWidth) * c.pixelsHeight);
            }
        }
        items_.push_back(std::move(item));
    }
}

// Ids need not be unique. The first match in template order wins, so later controls with the same
// id cannot be reached through the id-based methods.
int DialogModel::find(int32_t id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == id) return static_cast<int>(i);
    return -1;
}

int32_t DialogModel::state(int32_t id) const {
    int i = find(id);
    // -1 stands for a missing control as well as for a list with no row chosen.
    return i < 0 ? -1 : items_[i].state;
}

// The program's way to change a state. Unlike the player's input it does not notify, so a change
// callback can call it without setting itself off again. A value outside the range for the kind,
// or a kind without a settable state, is refused and nothing changes.
bool DialogModel::setState(int32_t id, int32_t value) {
    int i = find(id);
    if (i < 0) return false;
    DialogItem& item = items_[i];
    switch (item.kind) {
        case ControlKind::CheckBox:
            if (value != 0 && value != 1) return false;
            item.state = value;
            return true;
        case ControlKind::RadioButton:
            if (value != 0 && value != 1) return false;
            // The whole group is cleared first, so at most one of its buttons is set. Setting a
            // button to 0 can leave the group with none.
            if (value == 1)
                for (DialogItem& other : items_)
                    if (other.kind == ControlKind::RadioButton && other.group == item.group) other.state = 0;
            item.state = value;
            return true;
        case ControlKind::ListBox:
            if (value < -1 || value >= static_cast<int32_t>(item.items.size())) return false;
            item.state = value;
            keepListSelectionVisible(i);
            return true;
        default: return false;
    }
}

bool DialogModel::enable(int32_t id, bool enabled) {
    int i = find(id);
    if (i < 0) return false;
    items_[i].enabled = enabled;
    // A disabled control must hold neither the mouse press nor the focus. The flag is already off
    // here, so moveFocus passes this control over, and the focus becomes -1 when no other control
    // takes it.
    if (!enabled) {
        if (pressed_ == i) pressed_ = -1;
        if (focus_ == i) moveFocus(+1);
    }
    return true;
}

bool DialogModel::isEnabled(int32_t id) const {
    int i = find(id);
    return i >= 0 && items_[i].enabled;
}

void DialogModel::end(int32_t result) {
    // The first result stands. If a change callback ends the dialog while a button is being
    // pressed, its result is kept and the button's id is ignored.
    if (!ended()) result_ = result;
}

// A radio group is one stop of the Tab order: its set button, or its first
// enabled one while none is set.
bool DialogModel::takesFocus(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    const DialogItem& item = items_[index];
    if (!item.enabled || !isInteractive(item.kind)) return false;
    if (item.kind != ControlKind::RadioButton) return true;
    // The button that has the focus keeps it, even when the program has since set another one in
    // its group.
    if (focus_ == index) return true;
    int first = -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        const DialogItem& o = items_[i];
        if (o.kind != ControlKind::RadioButton || o.group != item.group || !o.enabled) continue;
        // Disabled buttons were passed over above, so a set but disabled button leaves the group's
        // stop to its first enabled one.
        if (o.state == 1) return static_cast<int>(i) == index;
        if (first < 0) first = static_cast<int>(i);
    }
    return first == index;
}

void DialogModel::setFocus(int index) { focus_ = index; }

void DialogModel::focusFirst() {
    focus_ = -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (takesFocus(static_cast<int>(i))) {
            focus_ = static_cast<int>(i);
            return;
        }
}

void DialogModel::moveFocus(int step) {
    const int n = static_cast<int>(items_.size());
    if (n == 0) return;
    const int from = focus_;
    focus_ = -1;  // so that the group of the old focus answers by its set button
    // With no focus, a forward step starts before the first item and a backward step after the
    // last one.
    int i = from < 0 ? (step > 0 ? -1 : n) : from;
    for (int tries = 0; tries < n; ++tries) {
        // Adding n after the first modulo keeps the index in range when going back: from 0 with
        // step -1 and n 5, (-1 % 5 + 5) % 5 is 4.
        i = ((i + step) % n + n) % n;
        if (takesFocus(i)) {
            focus_ = i;
            return;
        }
    }
    if (takesFocus(from)) focus_ = from;
}

void DialogModel::notify(int index) {
    if (onChanged) onChanged(items_[index].id);
}

void DialogModel::press(int index) {
    // Notifies before ending, so the callback still finds a running dialog and can read states or
    // choose another result.
    notify(index);
    end(items_[index].id);
}

void DialogModel::checkRadio(int index) {
    // Ids may be shared (-1 for all of them): set exactly this button.
    for (DialogItem& o : items_)
        if (o.kind == ControlKind::RadioButton && o.group == items_[index].group) o.state = 0;
    items_[index].state = 1;
    notify(index);
}

void DialogModel::activate(int index) {
    // The program may have ended the dialog or disabled the control in the meantime, so both are
    // tested before anything changes. Lists and static controls reach the default case and do
    // nothing.
    if (index < 0 || index >= static_cast<int>(items_.size()) || !items_[index].enabled || ended()) return;
    DialogItem& item = items_[index];
    switch (item.kind) {
        case ControlKind::CheckBox:
            item.state = item.state ? 0 : 1;
            notify(index);
            break;
        case ControlKind::RadioButton: checkRadio(index); break;
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton: press(index); break;
        default: break;
    }
}

int DialogModel::visibleRows(int index) const {
    // Four pixels go to the borders, two at the top and two at the bottom. A height of 60 with
    // 16-pixel rows gives 56 / 16 = 3 whole rows, and even a tiny list counts as having one.
    return std::max(1, (items_[index].rect.h - 4) / std::max(1, rowHeight_));
}

// Scrolls just far enough to show the chosen row: with three rows visible and the top at 0,
// choosing row 5 moves the top to 3, so rows 3 to 5 show. The last clamp stops at the final full
// page and holds a short list at 0.
void DialogModel::keepListSelectionVisible(int index) {
    DialogItem& item = items_[index];
    const int rows = visibleRows(index);
    if (item.state >= 0) {
        if (item.state < item.listTop) item.listTop = item.state;
        if (item.state >= item.listTop + rows) item.listTop = item.state - rows + 1;
    }
    item.listTop = std::clamp(item.listTop, 0, std::max(0, static_cast<int>(item.items.size()) - rows));
}

// Clamps the row instead of refusing it, which lets the arrow and page keys overshoot either end.
// It notifies only when the row really changes, and only after state and scroll position are
// updated, so the callback reads the new row.
void DialogModel::selectListItem(int index, int row) {
    DialogItem& item = items_[index];
    if (item.kind != ControlKind::ListBox || !item.enabled || item.items.empty()) return;
    row = std::clamp(row, 0, static_cast<int>(item.items.size()) - 1);
    const bool changed = row != item.state;
    item.state = row;
    keepListSelectionVisible(index);
    if (changed) notify(index);
}

void DialogModel::cancel() {
    if (ended()) return;
    // Reports DIALOG_CANCEL as if a button with that id had been pressed, whether or not the
    // dialog has one.
    if (onChanged) onChanged(DIALOG_CANCEL);
    end(DIALOG_CANCEL);
}

int DialogModel::defaultButton() const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].kind == ControlKind::DefaultPushButton) return static_cast<int>(i);
    return -1;
}

// Acts on the next control after the focus whose text marks letter.
bool DialogModel::mnemonic(char letter) {
    const int n = static_cast<int>(items_.size());
    for (int step = 1; step <= n; ++step) {
        // Starts just after the focus and wraps round to end on the focused control itself, so
        // controls sharing a letter can take turns. With four items and the focus on 2 the order
        // is 3, 0, 1, 2; without a focus it begins at 0.
        const int i = ((focus_ < 0 ? -1 : focus_) + step + n) % n;
        const DialogItem& item = items_[i];
        if (item.mnemonic != letter || !item.enabled) continue;
        if (item.kind == ControlKind::GroupBox || item.kind == ControlKind::Text) {
            // A label hands the focus to the control after it.
            for (int j = i + 1; j < n; ++j)
                if (takesFocus(j)) {
                    setFocus(j);
                    break;
                }
            return true;
        }
        if (!isInteractive(item.kind)) continue;
        setFocus(i);
        if (item.kind != ControlKind::ListBox) activate(i);
        return true;
    }
    return false;
}

void DialogModel::keyDown(int vk, bool shift, bool alt) {
    if (ended()) return;
    DialogItem* focused = focus_ >= 0 ? &items_[focus_] : nullptr;
    switch (vk) {
        case VK_TAB: moveFocus(shift ? -1 : +1); return;
        case VK_ESCAPE: cancel(); return;
        case VK_RETURN: {
            // press skips the tests in activate. That holds for the focused button because enable
            // moves the focus off a control it disables; the default button can be disabled, so it
            // is tested here.
            if (focused && isButton(focused->kind)) {
                press(focus_);
                return;
            }
            int d = defaultButton();
            if (d >= 0 && items_[d].enabled) press(d);
            return;
        }
        case VK_SPACE:
            if (focused) activate(focus_);
            return;
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT: break;
        default:
            // The virtual-key codes of letters and digits equal their upper-case characters, which
            // is how mnemonics are stored, so a cast is enough. Alt need not be held.
            if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) mnemonic(static_cast<char>(vk));
            (void)alt;
            return;
    }
    // Arrows, Home, End, Page Up and Page Down.
    const bool back = vk == VK_UP || vk == VK_LEFT || vk == VK_HOME || vk == VK_PRIOR;
    if (focused && focused->kind == ControlKind::ListBox) {
        int rows = visibleRows(focus_), last = static_cast<int>(focused->items.size()) - 1;
        int row = focused->state;
        switch (vk) {
            case VK_HOME: row = 0; break;
            case VK_END: row = last; break;
            // A page is one row less than the visible count, so one row stays in view: with four
            // rows showing, Page Down goes from row 2 to row 5. With nothing chosen (-1), these
            // keys choose row 0, except End. selectListItem clamps what runs past the end.
            case VK_PRIOR: row = std::max(0, row - rows + 1); break;
            case VK_NEXT: row = row < 0 ? 0 : row + rows - 1; break;
            default: row = row < 0 ? 0 : row + (back ? -1 : 1); break;
        }
        selectListItem(focus_, row);
        return;
    }
    if (focused && focused->kind == ControlKind::RadioButton && vk != VK_HOME && vk != VK_END && vk != VK_PRIOR &&
        vk != VK_NEXT) {
        const int n = static_cast<int>(items_.size());
        // Walks round the group from the focused button and passes over disabled ones. Moving also
        // sets the button and notifies. The count stops short of n, so a button alone in its group
        // is not set again.
        for (int step = 1; step < n; ++step) {
            int i = ((focus_ + (back ? -step : step)) % n + n) % n;
            const DialogItem& o = items_[i];
            if (o.kind == ControlKind::RadioButton && o.group == focused->group && o.enabled) {
                setFocus(i);
                checkRadio(i);
                return;
            }
        }
        return;
    }
    // On the remaining controls, or with no focus, the arrows work like Tab and Shift+Tab.
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT) moveFocus(back ? -1 : +1);
}

void DialogModel::mouseDown(int x, int y) {
    if (ended()) return;
    // The last control drawn is on top: search backwards.
    for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) {
        DialogItem& item = items_[i];
        if (!isInteractive(item.kind) || !item.rect.contains(x, y)) continue;
        // A disabled control swallows the click; it does not fall through to a control underneath.
        if (!item.enabled) return;
        setFocus(i);
        if (item.kind == ControlKind::ListBox) {
            // The 2 is the top border. With 16-pixel rows and the top row at 3, a click 40 pixels
            // below the list's edge gives 38 / 16 + 3 = 5. A click below the last row changes only
            // the focus.
            int row = (y - item.rect.y - 2) / std::max(1, rowHeight_) + item.listTop;
            if (row >= 0 && row < static_cast<int>(item.items.size())) selectListItem(i, row);
        } else {
            // Lists act at once, but these controls wait for the release, so the player can call
            // the click off by dragging away first.
            pressed_ = i;
        }
        return;
    }
}

void DialogModel::mouseUp(int x, int y) {
    const int i = pressed_;
    // Cleared before activating, so the press is over whether or not the release lands on the
    // control, and a callback does not see it as still held.
    pressed_ = -1;
    if (i >= 0 && items_[i].rect.contains(x, y)) activate(i);
}

}  // namespace kplat
