#pragma once

#include "PresetFiles.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace veltraxon::test
{
/** Takes the place of the preset files' sync for as long as it lives: it counts the syncs of
    files and of folders, notes how large a file was when it was synced, and fails either kind
    with the errno a test sets; otherwise it syncs for real.
*/
class SyncStandIn
{
public:
    struct Log
    {
        int files = 0, folders = 0;
        juce::int64 lastFileSize = -1; // in bytes
        int fileError = 0, folderError = 0;
    };

    SyncStandIn()
        : previous (PresetFiles::syncToDisk.exchange (&sync))
    {
        log() = {};
    }

    ~SyncStandIn() { PresetFiles::syncToDisk = previous; }

    /** What the syncs saw so far, and how they answer; the seam takes a plain function, so this is shared. */
    static Log& log()
    {
        static Log shared;
        return shared;
    }

private:
    static int sync (int descriptor)
    {
        struct stat info = {};
        const auto isFolder = ::fstat (descriptor, &info) == 0 && S_ISDIR (info.st_mode);
        auto& record = log();

        if (isFolder)
        {
            ++record.folders;
        }
        else
        {
            ++record.files;
            record.lastFileSize = (juce::int64) info.st_size;
        }

        if (const auto error = isFolder ? record.folderError : record.fileError; error != 0)
        {
            errno = error;
            return -1;
        }

        return ::fsync (descriptor);
    }

    int (*previous) (int);

    JUCE_DECLARE_NON_COPYABLE (SyncStandIn)
};
} // namespace veltraxon::test
