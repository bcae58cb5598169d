// menu_page.h - a full-screen page of the main menu (a list of replays, the
// options, the editor's level list...). While a page is open it replaces the menu
// screen: the menu draws its background, then the page; keys and mouse messages go
// to the page; the menu's own state (selection, resumable mission) waits
// underneath. Escape that the page does not take closes it.
#pragma once

#include <cstdint>
#include <memory>

namespace bulwark {

class MenuPage {
public:
    virtual ~MenuPage() = default;

    // The page's logic, called with the menu's update (at most once per 20 ms).
    virtual void Update() {}
    // Draws the page over the menu background.
    virtual void Draw() = 0;
    // A key message; true when the page took it (an Escape it does not take
    // closes the page).
    virtual bool OnKey(uint32_t message, uint32_t key) = 0;
    // A mouse message in back-buffer pixels.
    virtual void OnMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y) {
        (void)message, (void)wParam, (void)x, (void)y;
    }

    // Set by the page itself (a "Back" item, a choice that starts a mission): the
    // menu closes it after the current message.
    bool finished = false;
    // Set with `finished` by a page that hands over to another (an editor going
    // back to its list of levels): the menu opens it when it closes this one.
    std::unique_ptr<MenuPage> nextPage;
};

}  // namespace bulwark
