// The 3D functions: conversions, clamps, results, and what is heard.
#include "kaudio_fixture.h"

namespace {

// Holds two sounds for the tests: sound_ with the 3D capability, and flat_ without it for the
// calls that must be refused. Changes to sound_ are checked by reading the parameters back or by
// listening to the mixed output.
class Kaudio3DTest : public KaudioTest {
protected:
    // The base set-up comes first, since it selects the manual output that the device made by init
    // has to use. The 3D flag is needed here because the listener functions fail without it.
    void SetUp() override {
        KaudioTest::SetUp();
        init(KA_INIT_3D);
        sound_ = ka.kaCreateSound(constantBuffer(16000, 44100), KA_SOUND_3D | KA_SOUND_VOLUME);
        ASSERT_NE(sound_, 0u);
        flat_ = ka.kaCreateSound(constantBuffer(16000, 100), KA_SOUND_VOLUME);
    }
    KaSound3DParams params() {
        KaSound3DParams p{};
        EXPECT_EQ(ka.ka3DGetSoundAllParams(sound_, &p), 1);
        return p;
    }
    KaListener3DParams listener() {
        KaListener3DParams p{};
        EXPECT_EQ(ka.ka3DGetAllParams(&p), 1);
        return p;
    }
    // Gives the level as a fraction of the source value, 1.0 being unattenuated. The sound
    // restarts as a loop, and index 1100 is the left sample of frame 550, a reading well inside
    // the block instead of at its first frame.
    double heard() {
        ka.kaStopSound(sound_);
        ka.kaPlaySound(sound_, 0, 1);
        return render(600)[1100] / 16000.0;
    }
    KaSoundHandle sound_ = 0, flat_ = 0;
};

// A sound without the 3D flag and the null handle are both refused with 0 by the setters and the
// getter. With a proper 3D sound, a null parameter block is refused as well.
TEST_F(Kaudio3DTest, PerSoundFunctionsNeedThreeDSounds) {
    float v[3] = {0, 0, 1};
    KaSound3DParams p{};
    for (KaSoundHandle s : {flat_, KaSoundHandle{0}}) {
        EXPECT_EQ(ka.ka3DSetSoundPosition(s, v, v, 1), 0);
        EXPECT_EQ(ka.ka3DSetSoundCone(s, v, 0.5f, 0.5f, 1.0f, 1), 0);
        EXPECT_EQ(ka.ka3DSetSoundMode(s, KA_3D_NORMAL, 1), 0);
        EXPECT_EQ(ka.ka3DSetSoundRange(s, 1, 2, 1), 0);
        EXPECT_EQ(ka.ka3DSetSoundAllParams(s, &p, 1), 0);
        EXPECT_EQ(ka.ka3DGetSoundAllParams(s, &p), 0);
    }
    EXPECT_EQ(ka.ka3DSetSoundAllParams(sound_, nullptr, 1), 0);
    EXPECT_EQ(ka.ka3DGetSoundAllParams(sound_, nullptr), 0);
}

// Values are read back through the library, so each row checks the conversion in both directions:
// 0.3 of a circle is 108 degrees and comes back as 108 / 360. A null direction is accepted, and
// the call still returns 1.
TEST_F(Kaudio3DTest, ConeFractionsBecomeDegreesAndVolumesAttenuations) {
    struct Case {
        float inside, outside, volume;
        float insideBack, outsideBack, volumeBack;
    } cases[] = {
        {0.25f, 0.5f, 0.5f, 0.25f, 0.5f, 0.5f},
        {1.5f, 0.5f, 2.0f, 1.0f, 0.5f, 1.0f},                    // clamped above
        {-1.0f, std::nanf(""), -3.0f, 0.0f, 0.0f, 0.0f},         // below and not a number: the lower bound
        {0.3f, 0.7f, 0.77f, 108 / 360.0f, 252 / 360.0f, 0.77f},  // whole degrees
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ka.ka3DSetSoundCone(sound_, nullptr, c.inside, c.outside, c.volume, 1), 1);
        KaSound3DParams p = params();
        EXPECT_NEAR(p.insideCone, c.insideBack, 1e-5) << c.inside;
        EXPECT_NEAR(p.outsideCone, c.outsideBack, 1e-5) << c.outside;
        EXPECT_NEAR(p.outsideVolume, c.volumeBack, 1e-4) << c.volume;
    }
    float direction[3] = {1, 0, 0};
    ka.ka3DSetSoundCone(sound_, direction, 1, 1, 1, 1);
    EXPECT_EQ(params().coneDirection.x, 1.0f);
}

// An unknown mode such as 7 is accepted and reads back as 0, like the normal mode. Its row follows
// the disabled one, so the 0 shows that the mode was really written and not left at 1.
TEST_F(Kaudio3DTest, ModesMapBothWays) {
    struct Case {
        uint32_t mode, back;
    } cases[] = {{KA_3D_HEADRELATIVE, 2}, {KA_3D_DISABLE, 1}, {7, 0}, {KA_3D_NORMAL, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ka.ka3DSetSoundMode(sound_, c.mode, 1), 1);
        EXPECT_EQ(params().mode, c.back) << c.mode;
    }
    // Starting from the parameters read back keeps the other fields valid, so the later refusal
    // can only come from the negative minimum distance.
    KaSound3DParams all = params();
    all.mode = KA_3D_DISABLE;
    all.insideCone = 0.5f;
    EXPECT_EQ(ka.ka3DSetSoundAllParams(sound_, &all, 1), 1);
    EXPECT_EQ(params().mode, 1u);
    EXPECT_NEAR(params().insideCone, 0.5f, 1e-6);
    all.minDistance = -1.0f;  // refused by the platform
    EXPECT_EQ(ka.ka3DSetSoundAllParams(sound_, &all, 1), 0);
}

// The doppler and rolloff setters clamp: 20 becomes 10, and -1 and not-a-number become 0. The
// distance factor and the whole parameter block are not clamped, so a value out of range makes
// those calls return 0.
TEST_F(Kaudio3DTest, ListenerFactorsAreClamped) {
    EXPECT_EQ(ka.ka3DSetDopplerFactor(20.0f, 1), 1);
    EXPECT_EQ(listener().dopplerFactor, 10.0f);
    EXPECT_EQ(ka.ka3DSetRolloffFactor(-1.0f, 1), 1);
    EXPECT_EQ(listener().rolloffFactor, 0.0f);
    EXPECT_EQ(ka.ka3DSetRolloffFactor(std::nanf(""), 1), 1);
    EXPECT_EQ(listener().rolloffFactor, 0.0f);
    EXPECT_EQ(ka.ka3DSetDistanceFactor(3.5f, 1), 1);
    EXPECT_EQ(listener().distanceFactor, 3.5f);
    EXPECT_EQ(ka.ka3DSetDistanceFactor(0.0f, 1), 0);  // passed on unchanged, and refused
    float front[3] = {1, 0, 0}, top[3] = {0, 0, 1};
    EXPECT_EQ(ka.ka3DSetOrientation(front, top, 1), 1);
    EXPECT_EQ(listener().front.x, 1.0f);
    // Null vectors select the default orientation, front along +z and top along +y. The front was
    // turned to +x just before, so that the reset shows.
    EXPECT_EQ(ka.ka3DSetOrientation(nullptr, nullptr, 1), 1);
    KaListener3DParams l = listener();
    EXPECT_EQ(l.front.z, 1.0f);
    EXPECT_EQ(l.top.y, 1.0f);
    EXPECT_EQ(l.front.x, 0.0f);
    l.dopplerFactor = 11.0f;  // no clamping here: the platform refuses it
    EXPECT_EQ(ka.ka3DSetAllParams(&l, 1), 0);
    l.dopplerFactor = 2.0f;
    EXPECT_EQ(ka.ka3DSetAllParams(&l, 1), 1);
    EXPECT_EQ(listener().dopplerFactor, 2.0f);
    EXPECT_EQ(ka.ka3DSetAllParams(nullptr, 1), 0);
    EXPECT_EQ(ka.ka3DGetAllParams(nullptr), 0);
}

TEST_F(Kaudio3DTest, DistanceIsHeardAndDeferredChangesWaitForApply) {
    float near[3] = {0, 0, 1}, far[3] = {0, 0, 4};
    // At distance 1 the sound lies inside the minimum distance of 2, where nothing is attenuated.
    ka.ka3DSetSoundRange(sound_, 2.0f, 100.0f, 1);
    ka.ka3DSetSoundPosition(sound_, near, nullptr, 1);
    EXPECT_NEAR(heard(), 1.0, 0.001);
    // A last argument of 0 defers the change. Reading the parameters back already gives the new
    // position, but the mix keeps the old one until ka3DApplyChanges, even though heard restarts
    // the sound.
    ka.ka3DSetSoundPosition(sound_, far, nullptr, 0);
    EXPECT_NEAR(heard(), 1.0, 0.001);  // deferred
    EXPECT_EQ(params().position.z, 4.0f);
    EXPECT_EQ(ka.ka3DApplyChanges(), 1);
    EXPECT_NEAR(heard(), 0.5, 0.001);  // twice the minimum distance, rolloff 1: 6 dB down
    // Listener settings wait in the same way: the level stays at 0.5 until the changes are
    // applied.
    ka.ka3DSetRolloffFactor(3.0f, 0);
    EXPECT_NEAR(heard(), 0.5, 0.001);
    ka.ka3DApplyChanges();
    EXPECT_NEAR(heard(), 0.25, 0.001);  // 2 / (2 + 3 x 2)
    float there[3] = {0, 0, 4};
    ka.ka3DSetPosition(there, nullptr, 1);  // the listener walks up to the sound
    EXPECT_NEAR(heard(), 1.0, 0.001);
}

}  // namespace
