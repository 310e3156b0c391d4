#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace veltraxon::test
{
/** Keeps the editor's machine-wide settings file safe around a test.

    Every editor reads and rewrites the common settings file, which the framework keeps outside
    HOME (on Linux at /var/.Veltraxon/Veltraxon.settings) and so shares between all test processes.
    A guard waits until no other test process holds one, records the file and its folder, and puts
    both back as they were when it goes (removing them when they did not exist). The record is kept
    on disk while a guard holds the file, so a test process that dies on the way is cleaned up after
    by the next guard. Guards nest within one process: only the outermost one locks and restores.
*/
class CommonSettingsGuard
{
public:
    CommonSettingsGuard()
    {
        const std::lock_guard<std::mutex> scope (mutex());

        if (depth()++ > 0)
            return;

        lockFile() = ::open ("/tmp/veltraxon-common-settings.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);

        if (lockFile() >= 0)
            while (::flock (lockFile(), LOCK_EX) != 0 && errno == EINTR)
            {
            }

        // A record left behind means its holder died before it could put the file back.
        if (record().isDirectory())
            restoreFromRecord();

        record().deleteRecursively();
        record().createDirectory();

        if (commonFolder().isDirectory())
            record().getChildFile ("folder-existed").create();

        if (commonFile().existsAsFile())
            commonFile().copyFileTo (record().getChildFile ("settings"));
    }

    ~CommonSettingsGuard()
    {
        const std::lock_guard<std::mutex> scope (mutex());

        if (--depth() > 0)
            return;

        restoreFromRecord();
        record().deleteRecursively();

        if (lockFile() >= 0)
        {
            ::flock (lockFile(), LOCK_UN);
            ::close (lockFile());
            lockFile() = -1;
        }
    }

    /** The options the editor stores its size with. */
    static juce::PropertiesFile::Options options (bool commonToAllUsers)
    {
        juce::PropertiesFile::Options result;
        result.applicationName = "Veltraxon";
        result.filenameSuffix = "settings";
        result.osxLibrarySubFolder = "Application Support";
        result.commonToAllUsers = commonToAllUsers;
        return result;
    }

    /** The settings file shared by all users of the machine. */
    static juce::File commonFile() { return options (true).getDefaultFile(); }
    static juce::File commonFolder() { return commonFile().getParentDirectory(); }

    /** The current user's settings file (under the test's own HOME). */
    static juce::File userFile() { return options (false).getDefaultFile(); }

    /** Marks a file unchangeable even for root (the immutable flag), or clears the mark; false when the system refuses. */
    static bool setImmutable (const juce::File& file, bool immutable)
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return false;

        // As <linux/fs.h> defines them; that header's other names clash when it is included everywhere.
        constexpr unsigned long getFlags = _IOR ('f', 1, long), setFlags = _IOW ('f', 2, long);
        constexpr int immutableFlag = 0x10;

        int flags = 0;
        auto ok = ::ioctl (fd, getFlags, &flags) == 0;

        if (ok)
        {
            flags = immutable ? (flags | immutableFlag) : (flags & ~immutableFlag);
            ok = ::ioctl (fd, setFlags, &flags) == 0;
        }

        ::close (fd);
        return ok;
    }

    /** Removes both settings files, as on a machine where the editor never opened. */
    static void removeSettingsFiles()
    {
        if (commonFile().isDirectory())
            commonFile().deleteRecursively();

        commonFile().deleteFile();
        userFile().deleteFile();
    }

private:
    /** Where the holder keeps what it found: "folder-existed" when the folder was there, "settings" the file's copy. */
    static juce::File record() { return juce::File ("/tmp/veltraxon-common-settings.record"); }

    static void restoreFromRecord()
    {
        // A test may have made the file unwritable, or put a folder where it belongs.
        setImmutable (commonFile(), false);

        if (commonFile().isDirectory())
            commonFile().deleteRecursively();

        const auto savedFile = record().getChildFile ("settings");

        if (savedFile.existsAsFile())
        {
            commonFolder().createDirectory();
            savedFile.copyFileTo (commonFile());
        }
        else
        {
            commonFile().deleteFile();
        }

        if (! record().getChildFile ("folder-existed").exists())
            commonFolder().deleteRecursively();
    }

    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }

    static int& depth()
    {
        static int value = 0;
        return value;
    }

    static int& lockFile()
    {
        static int value = -1;
        return value;
    }

    JUCE_DECLARE_NON_COPYABLE (CommonSettingsGuard)
};
} // namespace veltraxon::test
