// effects.cpp - explosions, debris and sparks: the world's visual effects.
//
// Effects draw their randomness from a local state seeded by nextEffectSeed, never
// from GameRandom, so how many particles a hit makes cannot change the game.
#include <cmath>

#include "game_random.h"
#include "world.h"

namespace bulwark {

void World::spawnExplosion(KlBitmap* bitmap, int32_t alpha, int32_t frames, int32_t size, int32_t x, int32_t y,
                           int32_t frame, int32_t delay) {
    for (Explosion& e : explosions) {
        if (e.active) continue;
        e = Explosion{bitmap, alpha, frames, size, x, y, frame, delay, 1};
        return;
    }
}

void World::spawnSmallBlast(int32_t px, int32_t py) {
    spawnExplosion(catalogue().expl01, KL_BLEND_ADD, 12, 42, px - 21, py - 21);
}

void World::spawnBlasterFlash(int32_t px, int32_t py) {
    spawnExplosion(catalogue().expl02, KL_BLEND_ADD, 4, 32, px - 16, py - 16);
}

void World::spawnTankExplosion(int32_t x, int32_t y) {
    spawnExplosion(catalogue().expl03, KL_BLEND_ADD, 22, 64, x - 11, y - 11);
}

void World::spawnDisruptorBlast(int32_t px, int32_t py) {
    spawnExplosion(catalogue().expl05, KL_BLEND_ADD, 6, 80, px - 40, py - 40);
}

namespace {

// Particles fly out around a point: `count` of them spread over a full circle with a
// random deviation of up to 45 degrees, random life and speed.
void spawnParticles(Particle* pool, int32_t px, int32_t py, KlBitmap* bitmap, int32_t count, int32_t lifeBase,
                    double speedBase) {
    int32_t state = static_cast<int32_t>(nextEffectSeed());
    const int32_t spread = 360 / count;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t deviation = nextRandom(state) % 91 - 45;
        const int32_t life = nextRandom(state) % 11 + lifeBase;
        // Exact in double precision, then rounded once to the record's single precision.
        const float speed = static_cast<float>(nextRandom(state) * (1.0 / 1073741824.0) + speedBase);
        for (int32_t k = 0; k < PARTICLE_POOL; ++k) {
            Particle& p = pool[k];
            if (p.life != 0) continue;
            p = Particle{static_cast<float>(px), static_cast<float>(py), speed, life, spread * i + deviation, bitmap};
            break;
        }
    }
}

}  // namespace

void World::spawnDebris(int32_t px, int32_t py, KlBitmap* bitmap) {
    spawnParticles(particles, px, py, bitmap, 10, 15, 6.0);
}

void World::spawnSparks(int32_t px, int32_t py, KlBitmap* bitmap) {
    spawnParticles(particles, px, py, bitmap, 6, 5, 4.0);
}

void World::stepParticles() {
    constexpr double degrees = 3.14159265358979323846 / 180.0;
    for (Particle& p : particles) {
        if (p.life <= 0) continue;
        --p.life;
        if (p.life > 0 && p.speed > 0.0f) {
            const double radians = p.angle * degrees;
            p.x += static_cast<float>(std::cos(radians) * p.speed);
            p.y += static_cast<float>(std::sin(radians) * p.speed);
            p.speed -= 0.05f;
        }
    }
}

void World::stepExplosions() {
    for (Explosion& e : explosions) {
        if (!e.active) continue;
        if (e.delay > 0) {
            --e.delay;
        } else if (++e.frame > e.frameCount - 1) {
            e.active = 0;
        }
    }
}

void World::drawParticles() const {
    const GraphicsBinding& g = gfx();
    for (const Particle& p : particles) {
        if (p.life <= 0) continue;
        g.klDrawBitmap(static_cast<int32_t>(p.x) - 2, static_cast<int32_t>(p.y) - 2, p.bitmap, 0, 0, KL_SIZE_FULL,
                       KL_SIZE_FULL, KL_ALPHA_OPAQUE, 1, nullptr);
    }
}

void World::drawExplosions() const {
    const GraphicsBinding& g = gfx();
    for (const Explosion& e : explosions) {
        if (!e.active) continue;
        g.klDrawBitmap(e.x, e.y, e.bitmap, e.frame * e.frameSize, 0, e.frameSize, KL_SIZE_FULL, e.alpha, 1, nullptr);
    }
}

}  // namespace bulwark
