// Sound buffers: creation, duplication, lock/unlock as a circular buffer,
// play/stop/status, cursors, volume, pan, loss and restore.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kplat/testing.h"
#include "sound_internal.h"

namespace kplat {

namespace {

// Creates, duplicates, fills and controls the voices of a sound device. A new buffer is fully
// built first, then entered in the device's voice array under the device mutex, which also guards
// the playing state changed here. Callers write samples between soundLock and soundUnlock, into a
// staging copy that the unlock copies back. Duplicates share one SoundSamples object but keep
// their own position, volume and lock count. A lost buffer refuses lock and play until
// soundRestore, which leaves its samples silent.
constexpr uint32_t FRAC_BITS = 32;

// Appends at the end of the used range, so the slot equals the old count. The caller holds the
// device mutex; a full array changes nothing.
bool registerVoice(SoundDevice* device, SoundBuffer* buffer) {
    if (device->voiceCount >= SOUND_MAX_BUFFERS) return false;
    buffer->slot = device->voiceCount;
    device->voices[device->voiceCount++] = buffer;
    return true;
}

// The caller holds the mutex. With 5 voices, releasing slot 1 moves voice 4 there, clears slot 4
// and leaves a count of 4. When the buffer is itself the last voice, it is written onto its own
// slot and then cleared.
void unregisterVoice(SoundDevice* device, SoundBuffer* buffer) {
    // Keep the array without holes: the last voice takes the freed slot.
    uint32_t last = device->voiceCount - 1;
    SoundBuffer* moved = device->voices[last];
    device->voices[buffer->slot] = moved;
    moved->slot = buffer->slot;
    device->voices[last] = nullptr;
    device->voiceCount = last;
}

// Samples are 16-bit: 2 bytes for a mono frame, 4 for stereo. A primary buffer has 0 channels and
// gives 0, so it must be turned away before dividing by this.
uint32_t bytesPerFrame(const SoundBuffer* buffer) { return buffer->channels * 2u; }

uint32_t playFrame(const SoundBuffer* buffer) { return static_cast<uint32_t>(buffer->position >> FRAC_BITS); }

std::unique_ptr<Sound3DBuffer> make3D(SoundBuffer* owner) {
    auto made = std::make_unique<Sound3DBuffer>();
    made->owner = owner;
    return made;
}

}  // namespace

namespace {

SoundResult createBuffer(SoundDevice* device, const SoundBufferDesc& desc, SoundBuffer** buffer);
SoundResult duplicateBuffer(SoundDevice* device, SoundBuffer* source, SoundBuffer** buffer);

}  // namespace

// Allocation failures are results, never exceptions out of the layer.
SoundResult soundCreateBuffer(SoundDevice* device, const SoundBufferDesc& desc, SoundBuffer** buffer) {
    try {
        return createBuffer(device, desc, buffer);
    } catch (const std::bad_alloc&) {
        return SOUND_ERR_OUT_OF_MEMORY;
    }
}

SoundResult soundDuplicateBuffer(SoundDevice* device, SoundBuffer* source, SoundBuffer** buffer) {
    try {
        return duplicateBuffer(device, source, buffer);
    } catch (const std::bad_alloc&) {
        return SOUND_ERR_OUT_OF_MEMORY;
    }
}

namespace {

SoundResult createBuffer(SoundDevice* device, const SoundBufferDesc& desc, SoundBuffer** buffer) {
    if (!device || !buffer) return SOUND_ERR_INVALID_PARAM;
    *buffer = nullptr;
    auto made = std::make_unique<SoundBuffer>();
    made->device = device;
    made->flags = desc.flags;
    if (desc.flags & SOUND_CAPS_PRIMARY) {
        if (soundShouldFail(SOUND_FAIL_PRIMARY_BUFFER)) return SOUND_ERR_GENERIC;
        // A primary buffer holds no samples; its rate, channels and frames stay 0, and
        // soundSetFormat changes the device's rate instead.
        if (desc.bytes != 0 || desc.rate != 0) return SOUND_ERR_INVALID_PARAM;
        made->primary = true;
    } else {
        if (desc.channels != 1 && desc.channels != 2) return SOUND_ERR_BAD_FORMAT;
        if (desc.bitsPerSample != 16 || desc.rate < 100 || desc.rate > 200000) return SOUND_ERR_BAD_FORMAT;
        uint32_t frameBytes = desc.channels * 2u;
        // A size must be whole frames: 10 bytes of stereo leave 2 over and are refused, 17640
        // bytes give 4410 frames. Refusing 0 keeps frames at 1 or more, which the modulo
        // operations on the cursors rely on.
        if (desc.bytes == 0 || desc.bytes % frameBytes != 0) return SOUND_ERR_INVALID_PARAM;
        // 3D needs a single channel, and a 3D buffer is panned by its position.
        if ((desc.flags & SOUND_CAPS_CTRL_3D) && (desc.channels != 1 || (desc.flags & SOUND_CAPS_CTRL_PAN)))
            return SOUND_ERR_INVALID_PARAM;
        made->rate = desc.rate;
        made->channels = desc.channels;
        made->frames = desc.bytes / frameBytes;
        made->samples = std::make_shared<SoundSamples>();
        made->samples->data.assign(static_cast<size_t>(made->frames) * desc.channels, 0);
        if (desc.flags & SOUND_CAPS_CTRL_3D) made->buffer3d = make3D(made.get());
    }
    std::lock_guard lock(device->mutex);
    // The unique_ptr still owns the buffer here, so a full voice array frees it on return. The
    // caller becomes the owner only after registration.
    if (!registerVoice(device, made.get())) return SOUND_ERR_OUT_OF_MEMORY;
    *buffer = made.release();
    return SOUND_OK;
}

// The samples are shared through the shared_ptr, so either buffer can be released first and data
// written through one is heard in both. The copy takes over volume, pan, loss and 3D settings but
// starts stopped, at frame 0 and unlocked.
SoundResult duplicateBuffer(SoundDevice* device, SoundBuffer* source, SoundBuffer** buffer) {
    if (!device || !source || !buffer || source->device != device) return SOUND_ERR_INVALID_PARAM;
    *buffer = nullptr;
    if (source->primary) return SOUND_ERR_INVALID_CALL;
    auto made = std::make_unique<SoundBuffer>();
    // The source's settings are copied under the mutex because other threads may change them.
    // Holding it through registration means a loss cannot fall between copying the flag and
    // joining the array.
    std::lock_guard lock(device->mutex);
    made->device = device;
    made->flags = source->flags;
    made->rate = source->rate;
    made->channels = source->channels;
    made->frames = source->frames;
    made->samples = source->samples;
    made->volume = source->volume;
    made->pan = source->pan;
    made->lost = source->lost;
    if (source->buffer3d) {
        made->buffer3d = make3D(made.get());
        made->buffer3d->state = source->buffer3d->state;
    }
    if (!registerVoice(device, made.get())) return SOUND_ERR_OUT_OF_MEMORY;
    *buffer = made.release();
    return SOUND_OK;
}

}  // namespace

void soundReleaseBuffer(SoundBuffer* buffer) {
    if (!buffer) return;
    {
        // The inner scope drops the lock before the delete. Once out of the array, the voice can
        // no longer be found by code that walks it under the mutex.
        std::lock_guard lock(buffer->device->mutex);
        unregisterVoice(buffer->device, buffer);
    }
    delete buffer;
}

uint32_t soundBufferBytes(SoundBuffer* buffer) {
    if (!buffer || buffer->primary) return 0;
    return buffer->frames * bytesPerFrame(buffer);
}

// Hands out one or two regions of the staging copy, the second when the range wraps past the end.
// In a 1000-byte buffer, offset 800 with 400 bytes gives 200 bytes at 800 and 200 at 0. The mutex
// is not held between lock and unlock; only the lock count marks the buffer as open.
SoundResult soundLock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                      void** region2, uint32_t* bytes2, uint32_t flags) {
    if (!buffer || !region1 || !bytes1) return SOUND_ERR_INVALID_PARAM;
    *region1 = nullptr;
    *bytes1 = 0;
    if (region2) *region2 = nullptr;
    if (bytes2) *bytes2 = 0;
    if (buffer->primary) return SOUND_ERR_INVALID_CALL;
    std::lock_guard lock(buffer->device->mutex);
    if (buffer->lost) return SOUND_ERR_BUFFER_LOST;
    uint32_t size = buffer->frames * bytesPerFrame(buffer);
    if (flags & SOUND_LOCK_ENTIRE_BUFFER) {
        offset = 0;
        bytes = size;
    } else if (flags & SOUND_LOCK_FROM_WRITE_CURSOR) {
        offset = (playFrame(buffer) * bytesPerFrame(buffer)) % size;
    }
    if (offset >= size || bytes == 0 || bytes > size) return SOUND_ERR_INVALID_PARAM;
    uint32_t first = std::min(bytes, size - offset);
    if (first < bytes && (!region2 || !bytes2)) return SOUND_ERR_INVALID_PARAM;
    const std::vector<int16_t>& live = buffer->samples->data;
    try {
        // Resized only when the size differs, so a second lock leaves the pointers of an open one
        // valid.
        if (buffer->staging.size() != live.size()) buffer->staging.assign(live.size(), 0);
    } catch (const std::bad_alloc&) {
        return SOUND_ERR_OUT_OF_MEMORY;
    }
    // The regions start with what the buffer holds, so that reading them works too.
    auto* base = reinterpret_cast<uint8_t*>(buffer->staging.data());
    const auto* source = reinterpret_cast<const uint8_t*>(live.data());
    std::memcpy(base + offset, source + offset, first);
    if (first < bytes) std::memcpy(base, source, bytes - first);
    ++buffer->locks;
    *region1 = base + offset;
    *bytes1 = first;
    if (first < bytes) {
        *region2 = base;
        *bytes2 = bytes - first;
    }
    return SOUND_OK;
}

namespace {

// Copies a region of the staging copy back to the samples; nothing for a
// region that does not lie in the staging copy.
void writeBack(SoundBuffer* buffer, const void* region, uint32_t bytes) {
    if (!region || bytes == 0) return;
    auto* base = reinterpret_cast<uint8_t*>(buffer->staging.data());
    size_t size = buffer->staging.size() * sizeof(int16_t);
    auto* at = static_cast<const uint8_t*>(region);
    if (at < base || at >= base + size) return;
    size_t offset = static_cast<size_t>(at - base);
    // In a 1000-byte staging copy, a region at offset 900 with a count of 300 is cut to 100 bytes.
    size_t count = std::min<size_t>(bytes, size - offset);
    std::memcpy(reinterpret_cast<uint8_t*>(buffer->samples->data.data()) + offset, at, count);
}

}  // namespace

SoundResult soundUnlock(SoundBuffer* buffer, void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) {
    if (!buffer || !region1) return SOUND_ERR_INVALID_PARAM;
    std::lock_guard lock(buffer->device->mutex);
    if (buffer->locks == 0) return SOUND_ERR_INVALID_CALL;
    // What is written into a buffer lost meanwhile is lost with it.
    if (!buffer->lost && buffer->samples->data.size() == buffer->staging.size()) {
        writeBack(buffer, region1, bytes1);
        writeBack(buffer, region2, bytes2);
    }
    // Regions of another open lock still point into the staging copy, so only the last unlock may
    // free it. Swapping with an empty vector returns the memory, which clear would not guarantee.
    if (--buffer->locks == 0 && !buffer->playing) std::vector<int16_t>().swap(buffer->staging);
    return SOUND_OK;
}

SoundResult soundPlay(SoundBuffer* buffer, uint32_t flags) {
    if (!buffer) return SOUND_ERR_INVALID_PARAM;
    if (buffer->primary) return SOUND_ERR_INVALID_CALL;
    std::lock_guard lock(buffer->device->mutex);
    if (buffer->lost) return SOUND_ERR_BUFFER_LOST;
    // Playback goes on from the current position, without a rewind. A fresh start has no previous
    // block to ramp or interpolate from, so both are invalidated; a voice already playing keeps
    // them and continues smoothly.
    if (!buffer->playing) {
        buffer->gainsValid = false;
        buffer->tailValid = false;
    }
    buffer->playing = true;
    buffer->looping = (flags & SOUND_PLAY_LOOPING) != 0;
    return SOUND_OK;
}

SoundResult soundStop(SoundBuffer* buffer) {
    if (!buffer) return SOUND_ERR_INVALID_PARAM;
    std::lock_guard lock(buffer->device->mutex);
    buffer->playing = false;
    buffer->looping = false;
    return SOUND_OK;
}

SoundResult soundGetStatus(SoundBuffer* buffer, uint32_t* status) {
    if (!buffer || !status) return SOUND_ERR_INVALID_PARAM;
    std::lock_guard lock(buffer->device->mutex);
    uint32_t bits = 0;
    if (buffer->playing) bits |= SOUND_STATUS_PLAYING;
    if (buffer->playing && buffer->looping) bits |= SOUND_STATUS_LOOPING;
    if (buffer->lost) bits |= SOUND_STATUS_BUFFER_LOST;
    *status = bits;
    return SOUND_OK;
}

// Reports byte offsets. With 4000 mono frames and play frame 3900, play is 7800; a playing buffer
// adds a lead of 512 * 2 = 1024 bytes, so write is 8824 - 8000 = 824. A stopped buffer gives the
// same offset for both.
SoundResult soundGetCurrentPosition(SoundBuffer* buffer, uint32_t* play, uint32_t* write) {
    if (!buffer) return SOUND_ERR_INVALID_PARAM;
    if (buffer->primary) return SOUND_ERR_INVALID_CALL;
    std::lock_guard lock(buffer->device->mutex);
    uint32_t size = buffer->frames * bytesPerFrame(buffer);
    uint32_t playBytes = (playFrame(buffer) % buffer->frames) * bytesPerFrame(buffer);
    if (play) *play = playBytes;
    if (write) {
        // The mixer reads a few frames ahead of the cursor for interpolation
        // and mixes a block at a time: writes are safe one block further on.
        uint32_t lead = SOUND_MIX_BLOCK * bytesPerFrame(buffer);
        *write = static_cast<uint32_t>((static_cast<uint64_t>(playBytes) + (buffer->playing ? lead : 0)) % size);
    }
    return SOUND_OK;
}

SoundResult soundSetCurrentPosition(SoundBuffer* buffer, uint32_t position) {
    if (!buffer) return SOUND_ERR_INVALID_PARAM;
    if (buffer->primary) return SOUND_ERR_INVALID_CALL;
    std::lock_guard lock(buffer->device->mutex);
    // Rounds down to a whole frame: byte 7 of a stereo buffer is frame 1. A position at or past
    // the end is refused, not wrapped.
    uint32_t frame = position / bytesPerFrame(buffer);
    if (frame >= buffer->frames) return SOUND_ERR_INVALID_PARAM;
    buffer->position = static_cast<uint64_t>(frame) << FRAC_BITS;
    buffer->tailValid = false;
    return SOUND_OK;
}

SoundResult soundSetVolume(SoundBuffer* buffer, int32_t volume) {
    if (!buffer) return SOUND_ERR_INVALID_PARAM;
    // The flags are set before the buffer is handed out and are not changed here afterwards, so
    // they are tested without the mutex.
    if (!(buffer->flags & SOUND_CAPS_CTRL_VOLUME)) return SOUND_ERR_CONTROL_UNAVAILABLE;
    if (volume < SOUND_VOLUME_MIN || volume > SOUND_VOLUME_MAX) return SOUND_ERR_INVALID_PARAM;
    std::lock_guard lock(buffer->device->mutex);
    buffer->volume = volume;
    return SOUND_OK;
}

SoundResult soundGetVolume(SoundBuffer* buffer, int32_t* volume) {
    if (!buffer || !volume) return SOUND_ERR_INVALID_PARAM;
    if (!(buffer->flags & SOUND_CAPS_CTRL_VOLUME)) return SOUND_ERR_CONTROL_UNAVAILABLE;
    std::lock_guard lock(buffer->device->mutex);
    *volume = buffer->volume;
    return SOUND_OK;
}

SoundResult soundSetPan(SoundBuffer* buffer, int32_t pan) {
    if (!buffer) return SOUND_ERR_INVALID_PARAM;
    if (!(buffer->flags & SOUND_CAPS_CTRL_PAN)) return SOUND_ERR_CONTROL_UNAVAILABLE;
    if (pan < SOUND_PAN_LEFT || pan > SOUND_PAN_RIGHT) return SOUND_ERR_INVALID_PARAM;
    std::lock_guard lock(buffer->device->mutex);
    buffer->pan = pan;
    return SOUND_OK;
}

SoundResult soundGetPan(SoundBuffer* buffer, int32_t* pan) {
    if (!buffer || !pan) return SOUND_ERR_INVALID_PARAM;
    if (!(buffer->flags & SOUND_CAPS_CTRL_PAN)) return SOUND_ERR_CONTROL_UNAVAILABLE;
    std::lock_guard lock(buffer->device->mutex);
    *pan = buffer->pan;
    return SOUND_OK;
}

// Duplicates share the samples, so restoring one clears the loss of the whole group. Nothing
// resumes by itself: the owner refills the samples and calls soundPlay. A buffer that is not lost
// keeps its contents.
SoundResult soundRestore(SoundBuffer* buffer) {
    if (!buffer) return SOUND_ERR_INVALID_PARAM;
    std::lock_guard lock(buffer->device->mutex);
    if (!buffer->lost) return SOUND_OK;
    // The memory comes back, its contents do not: the owner writes them again.
    if (buffer->samples) std::fill(buffer->samples->data.begin(), buffer->samples->data.end(), int16_t{0});
    for (uint32_t i = 0; i < buffer->device->voiceCount; ++i) {
        SoundBuffer* other = buffer->device->voices[i];
        if (other->samples == buffer->samples) other->lost = false;
    }
    buffer->lost = false;
    return SOUND_OK;
}

}  // namespace kplat
