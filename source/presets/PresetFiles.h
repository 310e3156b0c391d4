#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>

/** File work for preset files that the framework's streams do not do safely.

    A save must never leave a half-written preset, nor a stray file when it fails, and a load
    must never wait: the framework's input stream opens a named pipe called like a preset and
    blocks until some other program writes to it.
*/
namespace PresetFiles
{
/** Writes a file's or a folder's data through to the disk: ::fsync, unless a test puts a
    stand-in here. 0 on success, -1 with errno set on failure.
*/
extern std::atomic<int (*) (int descriptor)> syncToDisk;

/** True when the path leads (through links) to a regular file: the only kind that is loaded. */
bool isRegularFile (const juce::File& file);

/** The bytes of a regular file, or nothing when the path holds no regular file that opens.
    A file larger than maximumSize bytes gives an empty block without being read.
*/
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maximumSize);

/** Replaces the target's content in one step: the bytes go to a short hidden file in the
    target's folder, which is renamed over the target once all of them are written and synced
    to the disk; the folder is synced after the rename. A failed write or sync fails the save.
    Until the rename the target is left as it was, and on failure the temporary file is removed,
    even when the folder has been moved meanwhile (the folder is held open for the whole save).
    beforeRename runs between the sync and the rename (for tests).
*/
bool replaceContent (const juce::File& target,
                     const juce::MemoryBlock& bytes,
                     const std::function<void()>& beforeRename = {});
} // namespace PresetFiles
