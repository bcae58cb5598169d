/*
 * kaudio_functions.h - every function of the kaudio interface, each written
 * once: result, name and parameters.
 *
 * kaudio.h expands this list into the prototypes and the KA_FN_* pointer
 * types; bindings, test doubles and tests expand it into whatever needs one
 * entry per function. Define KA_FUNCTION(result, name, parameters...) and
 * include this file; it undefines KA_FUNCTION at its end. No include guard:
 * the file is meant to be included once per expansion.
 *
 * The order is the order in which callers bind the functions; new functions
 * go at the end.
 */
#ifndef KAUDIO_H
#error "include kaudio.h before kaudio_functions.h"
#endif

/* ---- device ---- */

/* Opens the sound device and starts the log (kestrel_log.txt beside the
   library, appended to). flags: KA_INIT_LOWRATE mixes at 22050 Hz instead of
   44100 Hz, KA_INIT_3D adds a listener for 3D sound; other bits are ignored.
   window may be NULL (the foreground or the desktop window is used). 1 on
   success; 0 when the device cannot be opened or set up (logged). Call it
   once before anything else, and again only after kaRelease. */
KA_FUNCTION(int32_t, kaInitAudio, uint32_t flags, void* window)
/* Releases every sound, sound buffer and stream, then the listener and the
   device; handles become invalid. Also run when the library is unloaded. */
KA_FUNCTION(void, kaRelease, void)
/* KA_VERSION_CODE, always. info may be NULL; given, it is filled with the
   version record. */
KA_FUNCTION(uint32_t, kaGetVersion, KaVersionInfo* info)
/* key 0: the platform sound device (a kplat::SoundDevice*, owned by the
   library; 0 before kaInitAudio). Any other key: 0. */
KA_FUNCTION(uintptr_t, kaGetValue, uint32_t key)

/* ---- music streams ---- (slot 0..3, chosen by the caller; any other slot
   makes a call do nothing and return 0) */

/* Loads an MPEG audio file into slot, silent until kaExecuteStream. A name
   starting with a backslash is relative to the Data folder beside the
   program; any other name is used as it stands. Whatever the slot held is
   released first. 1 on success; 0 without a device, or when the file cannot
   be opened or holds no readable frame header (the slot is then empty). */
KA_FUNCTION(int32_t, kaCreateStream, uint32_t slot, const char* fileName)
/* Stops the stream and frees what the slot holds; the slot's volume stays. */
KA_FUNCTION(void, kaReleaseStream, uint32_t slot)
/* Plays the loaded stream from its first frame on a thread of its own
   (restarting it when it already played); loop nonzero plays it over and
   over. 1 when the thread was started; 0 when the slot is empty or the
   thread could not be started. */
KA_FUNCTION(int32_t, kaExecuteStream, uint32_t slot, int32_t loop)
/* Stops a playing stream and waits for its thread; the file stays loaded. */
KA_FUNCTION(void, kaStopStream, uint32_t slot)
/* Plays a loaded stream again from its first frame, with the loop flag last
   given. */
KA_FUNCTION(void, kaRestartStream, uint32_t slot)
/* 0 empty slot, 1 playing, 2 loaded and stopped, 6 loaded and stopped with
   the loop flag set. info may be NULL; for a loaded slot it is filled with
   the file's rate, bit rate, estimated length and frame count, 2304 bytes of
   PCM per frame and channel, and the channel count. */
KA_FUNCTION(int32_t, kaGetStreamStatus, uint32_t slot, KaSoundInfo* info)
/* For a loaded slot: the index of the MPEG frame last read into
   *currentFrame and the number of frames found so far into *framesRead
   (either may be NULL). Both run ahead of what is heard. */
KA_FUNCTION(void, kaGetStreamPos, uint32_t slot, uint32_t* currentFrame, uint32_t* framesRead)
/* Asks the stream's thread to continue at MPEG frame number frame (0 is the
   first); past the end the stream ends, or starts again when looping. 1 when
   the request was queued; 0 for an empty slot. */
KA_FUNCTION(int32_t, kaSetStreamPos, uint32_t slot, uint32_t frame)
/* The stream's volume, a gain 0.0 (silent) .. 1.0 (full) mapped linearly to
   -100 .. 0 dB; applied at once and kept for the slot's later streams. Not
   clamped. */
KA_FUNCTION(void, kaSetStreamVolume, uint32_t slot, float volume)
/* Asks the stream's thread to go on with another file (fileName used as it
   stands, at most 259 characters) at its next pass; a file that cannot be
   opened leaves the old one playing and is tried again. 1 when queued; 0
   for an empty slot or a NULL name. */
KA_FUNCTION(int32_t, kaSwitchStream, uint32_t slot, const char* fileName)

/* ---- sound buffers and sounds ---- (handles are the library's; 0 is
   none; a sound never outlives its sound buffer) */

/* Decodes a whole PCM WAVE or MPEG audio file into memory (fileName as for
   kaCreateStream); mono nonzero mixes a two-channel MPEG file down to one
   channel (needed for 3D sounds). The handle, or 0 without a device or for a
   file that cannot be read. */
KA_FUNCTION(KaBufferHandle, kaCreateSoundBuffer, const char* fileName, int32_t mono)
/* Releases the sound buffer and every sound made from it; a handle the
   library does not hold does nothing. */
KA_FUNCTION(void, kaReleaseSoundBuffer, KaBufferHandle buffer)
/* 1 when the library holds the buffer (filling info when it is not NULL),
   else 0. */
KA_FUNCTION(int32_t, kaGetSoundBufferStatus, KaBufferHandle buffer, KaSoundInfo* info)
/* A playable sound of the buffer. flags: KA_SOUND_VOLUME and KA_SOUND_PAN
   allow those controls, KA_SOUND_3D makes it a 3D sound (one-channel buffers
   only), KA_SOUND_MUTE_AT_MAX silences it beyond its maximum distance,
   KA_SOUND_FX is ignored, KA_SOUND_MANAGED takes it from the sound manager's
   pool (a stopped sound of the same buffer and flags is handed out again;
   the caller neither keeps nor releases it). The global volume and pan
   apply. The handle, or 0 on failure. */
KA_FUNCTION(KaSoundHandle, kaCreateSound, KaBufferHandle buffer, uint32_t flags)
/* Stops and releases a caller-owned sound; a managed sound or a handle the
   library does not hold does nothing. */
KA_FUNCTION(void, kaReleaseSound, KaSoundHandle sound)
/* Releases every sound, caller-owned and managed; sound buffers stay. */
KA_FUNCTION(void, kaReleaseAllSounds, void)
/* Plays the sound from byte position of its 16-bit PCM (0 the start; at or
   past the end counts as 0; KA_POSITION_CURRENT where it stands), once, or
   over and over when loop is nonzero. 1 on success, 0 for a sound without
   an output or one lost beyond restoring. */
KA_FUNCTION(int32_t, kaPlaySound, KaSoundHandle sound, uint32_t position, int32_t loop)
/* Stops the sound where it stands. */
KA_FUNCTION(void, kaStopSound, KaSoundHandle sound)
/* The sound's volume, a gain clamped to 0.0 .. 1.0 (mapped linearly to
   -100 .. 0 dB). 1 on success; 0, keeping the old value, for a sound made
   without KA_SOUND_VOLUME. */
KA_FUNCTION(int32_t, kaSetSoundVolume, KaSoundHandle sound, float volume)
/* The sound's pan, clamped to -1.0 (left only) .. 1.0 (right only), 0 the
   middle. 1 on success; 0 for a sound made without KA_SOUND_PAN. */
KA_FUNCTION(int32_t, kaSetSoundPan, KaSoundHandle sound, float pan)
/* 0 not a sound the library holds, 1 stopped (or played to its end),
   3 playing once, 5 looping but not playing, 7 playing in a loop. info may
   be NULL; given, it is filled with the sound buffer's figures. */
KA_FUNCTION(int32_t, kaGetSoundStatus, KaSoundHandle sound, KaSoundInfo* info)
/* Sets the volume (as kaSetSoundVolume) of every sound, and of every sound
   made later. */
KA_FUNCTION(void, kaSetGlobalVolume, float volume)
/* Sets the pan (as kaSetSoundPan) of every sound, and of every sound made
   later. */
KA_FUNCTION(void, kaSetGlobalPan, float pan)

/* ---- 3D sound ---- (vectors are 3 floats x, y, z; immediate nonzero
   applies a change at once, 0 defers it to ka3DApplyChanges. Sound functions
   return 0 for a sound made without KA_SOUND_3D, listener functions without
   a listener (kaInitAudio without KA_INIT_3D)) */

/* Sets the sound's position and velocity (either may be NULL to keep it).
   1 for a 3D sound. */
KA_FUNCTION(int32_t, ka3DSetSoundPosition, KaSoundHandle sound, const float* position, const float* velocity,
            int32_t immediate)
/* Sets the sound's cone: direction (NULL keeps it), the inside and outside
   angles as fractions of a full turn (clamped to 0.0 .. 1.0) and the volume
   outside the cone (a gain as kaSetSoundVolume). 1 for a 3D sound. */
KA_FUNCTION(int32_t, ka3DSetSoundCone, KaSoundHandle sound, const float* direction, float insideFraction,
            float outsideFraction, float outsideVolume, int32_t immediate)
/* KA_3D_NORMAL, KA_3D_DISABLE or KA_3D_HEADRELATIVE; any other value counts
   as KA_3D_NORMAL. 1 for a 3D sound. */
KA_FUNCTION(int32_t, ka3DSetSoundMode, KaSoundHandle sound, uint32_t mode, int32_t immediate)
/* The distances within which the sound gets no louder and beyond which no
   softer. 1 for a 3D sound. */
KA_FUNCTION(int32_t, ka3DSetSoundRange, KaSoundHandle sound, float minDistance, float maxDistance, int32_t immediate)
/* Sets every 3D parameter of the sound at once (scales as the single
   setters). 1 on success; 0 for a NULL params. */
KA_FUNCTION(int32_t, ka3DSetSoundAllParams, KaSoundHandle sound, const KaSound3DParams* params, int32_t immediate)
/* Reads every 3D parameter of the sound back into params. 1 on success; 0
   for a NULL params. */
KA_FUNCTION(int32_t, ka3DGetSoundAllParams, KaSoundHandle sound, KaSound3DParams* params)
/* Sets the listener's position and velocity (either may be NULL to keep
   it). 1 with a listener. */
KA_FUNCTION(int32_t, ka3DSetPosition, const float* position, const float* velocity, int32_t immediate)
/* Sets the direction the listener faces and its up direction (NULL: (0, 0, 1)
   and (0, 1, 0)). 1 with a listener. */
KA_FUNCTION(int32_t, ka3DSetOrientation, const float* front, const float* top, int32_t immediate)
/* The strength of the Doppler effect, clamped to 0.0 .. 10.0 (1.0 natural).
   1 on success. */
KA_FUNCTION(int32_t, ka3DSetDopplerFactor, float factor, int32_t immediate)
/* The strength of the attenuation with distance, clamped to 0.0 .. 10.0
   (1.0 natural). 1 on success. */
KA_FUNCTION(int32_t, ka3DSetRolloffFactor, float factor, int32_t immediate)
/* Length units per metre, passed on unchanged. 1 on success. */
KA_FUNCTION(int32_t, ka3DSetDistanceFactor, float factor, int32_t immediate)
/* Sets every listener parameter at once, unclamped. 1 on success; 0 for a
   NULL params. */
KA_FUNCTION(int32_t, ka3DSetAllParams, const KaListener3DParams* params, int32_t immediate)
/* Reads every listener parameter back into params. 1 on success; 0 for a
   NULL params. */
KA_FUNCTION(int32_t, ka3DGetAllParams, KaListener3DParams* params)
/* Applies every deferred 3D change at once. 1 on success. */
KA_FUNCTION(int32_t, ka3DApplyChanges, void)

/* ---- sound manager ---- */

/* How many managed sounds the pool holds before it releases its oldest
   non-looping one to make room (16 at load). 1; 0 for a limit of 0, which
   keeps the old limit. A lower limit releases nothing at once. */
KA_FUNCTION(int32_t, kaSetSoundManagerLimit, uint32_t limit)

#undef KA_FUNCTION
