#include "PresetFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Closes a descriptor when the scope ends. */
struct Descriptor
{
    explicit Descriptor (int fd)
        : value (fd)
    {
    }
    ~Descriptor()
    {
        if (value >= 0)
            ::close (value);
    }

    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int value;
};

bool writeAll (int fd, const void* data, size_t numBytes)
{
    const auto* next = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto written = ::write (fd, next, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        // A full disk or a size limit shows as a short write followed by an error.
        if (written <= 0)
            return false;

        next += written;
        numBytes -= (size_t) written;
    }

    return true;
}

// Retries only an interrupted call: after a failed sync the kernel may have dropped the pages
// it could not write, so a second try could report success for data that never arrived.
bool sync (int fd)
{
    for (;;)
    {
        if (PresetFiles::syncToDisk.load() (fd) == 0)
            return true;

        if (errno != EINTR)
            return false;
    }
}

// Short whatever the target's name: a name near the file system's limit must still save.
juce::String temporaryName (juce::Random& random)
{
    return "." + juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8) + ".saving";
}
} // namespace

std::atomic<int (*) (int)> PresetFiles::syncToDisk { &::fsync };

bool PresetFiles::isRegularFile (const juce::File& file)
{
    struct stat info = {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

std::optional<juce::MemoryBlock> PresetFiles::readRegularFile (const juce::File& file, juce::int64 maximumSize)
{
    // Non-blocking, so that opening a pipe returns at once; it is then refused as no regular file.
    const Descriptor fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info = {};

    if (fd.value < 0 || ::fstat (fd.value, &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    if ((juce::int64) info.st_size > maximumSize)
        return juce::MemoryBlock();

    // The file may grow while it is read; no more than the limit is ever taken.
    juce::MemoryOutputStream stream;
    char buffer[8192];

    for (;;)
    {
        const auto numRead = ::read (fd.value, buffer, sizeof (buffer));

        if (numRead < 0 && errno == EINTR)
            continue;

        if (numRead < 0)
            return std::nullopt;

        if (numRead == 0)
            return stream.getMemoryBlock();

        if ((juce::int64) stream.getDataSize() + numRead > maximumSize)
            return juce::MemoryBlock();

        stream.write (buffer, (size_t) numRead);
    }
}

bool PresetFiles::replaceContent (const juce::File& target,
                                  const juce::MemoryBlock& bytes,
                                  const std::function<void()>& beforeRename)
{
    if (target.isDirectory())
        return false;

    // Every step below goes through this descriptor, never the folder's path again: a folder
    // moved during the save still gets its temporary file renamed or removed.
    const Descriptor folder (::open (target.getParentDirectory().getFullPathName().toRawUTF8(),
                                     O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (folder.value < 0)
        return false;

    juce::Random random;
    juce::String temporary;
    int fd = -1;

    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporary = temporaryName (random);
        fd = ::openat (folder.value, temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0 && errno != EEXIST)
            return false;
    }

    if (fd < 0)
        return false;

    // The data is on the disk before the rename makes it the preset: a file system that does not
    // order the two could otherwise bring back an empty or zero-filled preset after a crash, and a
    // write-back error would show only once the old preset is gone.
    auto written = writeAll (fd, bytes.getData(), bytes.getSize()) && sync (fd);
    written = ::close (fd) == 0 && written;

    if (written && beforeRename != nullptr)
        beforeRename();

    written = written && ::renameat (folder.value, temporary.toRawUTF8(), folder.value, target.getFileName().toRawUTF8()) == 0;

    if (! written)
    {
        ::unlinkat (folder.value, temporary.toRawUTF8(), 0);
        return false;
    }

    // Makes the rename itself last. Some file systems cannot sync a folder (EINVAL); any other
    // error fails the save: the new content is in place, but may not survive a crash.
    return sync (folder.value) || errno == EINVAL || errno == ENOTSUP;
}
