// The 3D model of the mixer: where a voice is heard from, how loud, at which
// pitch. Distances follow the inverse-distance rule: full gain within the
// minimum distance, min / (min + rolloff x (d - min)) up to the maximum
// distance and no softer beyond it (or silent, when asked). Cones attenuate
// in decibels between the inside and the outside angle. Doppler shifts the
// pitch by the speeds along the line between listener and source. The side
// comes from the listener's front and top vectors.
#include <algorithm>
#include <cmath>

#include "sound_internal.h"

namespace kplat {

namespace {

constexpr float SPEED_OF_SOUND = 343.3f;  // metres per second
constexpr float PI = 3.14159265358979f;

struct V3 {
    float x, y, z;
};

V3 of(const SoundVector& v) { return {v.x, v.y, v.z}; }
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(V3 a) { return std::sqrt(dot(a, a)); }
V3 scaled(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
V3 normalised(V3 a) {
    float n = length(a);
    return n > 0.0f ? scaled(a, 1.0f / n) : V3{0.0f, 0.0f, 0.0f};
}

float distanceGain(float d, float minDistance, float maxDistance, float rolloff, bool muteAtMax) {
    if (d > maxDistance && muteAtMax) return 0.0f;
    float clamped = std::min(d, std::max(maxDistance, minDistance));
    if (clamped <= minDistance) return 1.0f;
    return minDistance / (minDistance + rolloff * (clamped - minDistance));
}

// Gain of the cone for a listener seen at `angle` degrees off the cone's axis.
float coneGain(const Sound3DParams& p, float angle) {
    float inside = static_cast<float>(std::min(p.insideConeAngle, p.outsideConeAngle)) * 0.5f;
    float outside = static_cast<float>(p.outsideConeAngle) * 0.5f;
    if (angle <= inside) return 1.0f;
    if (angle >= outside || outside <= inside) return soundGainOf(p.coneOutsideVolume);
    float share = (angle - inside) / (outside - inside);
    return soundGainOf(static_cast<int32_t>(std::lrint(p.coneOutsideVolume * share)));
}

}  // namespace

Sound3DResult soundCompute3D(const Sound3DParams& voice, const SoundListenerParams& listener, bool muteAtMax) {
    Sound3DResult result;
    // Listener axes; the coordinate system is left-handed (x right, y up, z front).
    V3 front = normalised(of(listener.front));
    V3 top = of(listener.top);
    V3 right = normalised(cross(top, front));
    V3 up = cross(front, right);
    bool headRelative = voice.mode == SOUND_3D_HEAD_RELATIVE;

    // Source relative to the listener in world axes (rel) and listener axes (local).
    V3 rel, local;
    if (headRelative) {
        local = of(voice.position);
        rel = {right.x * local.x + up.x * local.y + front.x * local.z,
               right.y * local.x + up.y * local.y + front.y * local.z,
               right.z * local.x + up.z * local.y + front.z * local.z};
    } else {
        rel = sub(of(voice.position), of(listener.position));
        local = {dot(rel, right), dot(rel, up), dot(rel, front)};
    }
    float d = length(rel);
    float gain = distanceGain(d, voice.minDistance, voice.maxDistance, listener.rolloffFactor, muteAtMax);

    if ((voice.insideConeAngle < 360 || voice.outsideConeAngle < 360) && d > 0.0f) {
        V3 axis = normalised(of(voice.coneOrientation));
        if (headRelative)
            axis = normalised({right.x * axis.x + up.x * axis.y + front.x * axis.z,
                               right.y * axis.x + up.y * axis.y + front.y * axis.z,
                               right.z * axis.x + up.z * axis.y + front.z * axis.z});
        float cosine = std::clamp(dot(axis, scaled(rel, -1.0f / d)), -1.0f, 1.0f);
        gain *= coneGain(voice, std::acos(cosine) * 180.0f / PI);
    }

    // Equal gain in the middle, the far side fading out towards 90 degrees.
    float side = d > 0.0f ? std::clamp(local.x / d, -1.0f, 1.0f) : 0.0f;
    float angle = (side + 1.0f) * PI * 0.25f;
    float left = std::min(1.0f, std::sqrt(2.0f) * std::cos(angle));
    float rightGain = std::min(1.0f, std::sqrt(2.0f) * std::sin(angle));
    result.left = gain * std::max(0.0f, left);
    result.right = gain * std::max(0.0f, rightGain);

    if (listener.dopplerFactor > 0.0f && d > 0.0f) {
        // A head-relative source moves in the listener's axes, with the listener.
        V3 toSource = scaled(headRelative ? local : rel, 1.0f / d);
        float vl = headRelative ? 0.0f : dot(of(listener.velocity), toSource);
        float vs = dot(of(voice.velocity), toSource);
        float k = listener.dopplerFactor * listener.distanceFactor;
        float c = SPEED_OF_SOUND;
        // Speeds at or above that of sound would flip the sign; keep them below it.
        vl = std::clamp(vl * k, -0.9f * c, 0.9f * c);
        vs = std::clamp(vs * k, -0.9f * c, 0.9f * c);
        result.pitch = (c + vl) / (c + vs);
    }
    return result;
}

}  // namespace kplat
