// The "Bmp Save Options" dialog, answered through kplat's dialog answers
// (KPLAT_DIALOG_ANSWER): one answer per dialog, in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "image_api.h"
#include "kplat/dialog.h"
#include "kplat/testing.h"

namespace {

KbBmpOptions defaultOptions(ImageLibrary& kb) {
    KbBmpOptions o;
    std::memcpy(&o, reinterpret_cast<const void*>(kb.kbGetValue(15)), sizeof o);
    return o;
}

bool same(const KbBmpOptions& a, const KbBmpOptions& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(BmpOptionsDialog, ChoicesFollowTheRulesAndOkOrCancel) {
    ImageLibrary kb;
    ASSERT_TRUE(kb.load());
    setenv("KPLAT_DIALOG_ANSWER",
           "check:116=1;check:103=1;press:1|"
           "check:113=1;check:133=1;check:141=0;press:2|"
           "check:113=1;check:133=1;check:123=1;select:143=2;check:150=1;press:1|"
           "check:113=1;check:133=1;check:132=1;check:114=1;press:1|"
           "check:113=1;check:133=1;check:103=1;press:1",
           1);
    kplat::restartDialogAnswers();
    const KbBmpOptions start = {0, 4, 0, 0, 1, 1};
    ASSERT_TRUE(same(defaultOptions(kb), start));

    // 1: 32 bits, then OS/2: 32 bits is not offered there and falls back to 24.
    KbBmpOptions o = start;
    o.depth = 5;
    EXPECT_EQ(kb.kbSelectOptions(nullptr, 1, &o), -1);
    EXPECT_TRUE(same(o, (KbBmpOptions{1, 4, 0, 0, 1, 1})));

    // 2: changes, then Cancel: the record stays.
    o = start;
    EXPECT_EQ(kb.kbSelectOptions(nullptr, 1, &o), 0);
    EXPECT_TRUE(same(o, start));

    // 3: 8 bits with RLE, Stucki, greyscale palette, "Default": value 15 too.
    o = start;
    EXPECT_EQ(kb.kbSelectOptions(nullptr, 1, &o), -1);
    const KbBmpOptions chosen = {0, 2, 2, 2, 1, 2};
    EXPECT_TRUE(same(o, chosen));
    EXPECT_TRUE(same(defaultOptions(kb), chosen));

    // 4: RLE chosen at 8 bits, then 16 bits: RLE falls back to none; bit
    // fields are refused at 8 bits (the control is disabled).
    o = start;
    EXPECT_EQ(kb.kbSelectOptions(nullptr, 1, &o), -1);
    EXPECT_TRUE(same(o, (KbBmpOptions{0, 3, 0, 0, 1, 1})));

    // 5: RLE at 8 bits, then OS/2: the compression group is disabled and
    // the choice kept (the core header has no field for it).
    o = start;
    EXPECT_EQ(kb.kbSelectOptions(nullptr, 1, &o), -1);
    EXPECT_TRUE(same(o, (KbBmpOptions{1, 2, 2, 0, 1, 1})));

    // Kind 2 has no dialog; other kinds neither.
    EXPECT_EQ(kb.kbSelectOptions(nullptr, 2, &o), 0);
    EXPECT_EQ(kb.kbSelectOptions(nullptr, 3, &o), 0);
    kb.kbSetValue(15, reinterpret_cast<intptr_t>(&start));
}
