#include "foundation/FileImpl.h"

#include "foundation/ByteRange.h"
#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tovik {
namespace {

namespace fs = std::filesystem;

std::string errorText(int code) { return fmt::format("{} ({})", std::strerror(code), code); }

struct DiskSpace {
    int64_t total = 0;
    int64_t free = 0;
};

// Free counts the blocks an unprivileged process may still take, not those kept
// back for the superuser.
DiskSpace diskSpaceOf(const std::string& path) {
    struct statvfs system {};
    if (::statvfs(path.c_str(), &system) != 0) {
        TLOG_ERROR("[File] disk space of [ {} ] error:{}", path, errorText(errno));
        return {};
    }
    auto blockSize = static_cast<int64_t>(system.f_frsize);
    return {static_cast<int64_t>(system.f_blocks) * blockSize, static_cast<int64_t>(system.f_bavail) * blockSize};
}

std::string dataFolderPath() { return kit::storage::dataFolder().string(); }

std::string nameOrId(const char* name, unsigned id) { return name != nullptr ? std::string(name) : std::to_string(id); }

std::string fileType(mode_t mode) {
    if (S_ISREG(mode)) return "NSFileTypeRegular";
    if (S_ISDIR(mode)) return "NSFileTypeDirectory";
    if (S_ISLNK(mode)) return "NSFileTypeSymbolicLink";
    if (S_ISSOCK(mode)) return "NSFileTypeSocket";
    if (S_ISCHR(mode)) return "NSFileTypeCharacterSpecial";
    if (S_ISBLK(mode)) return "NSFileTypeBlockSpecial";
    return "NSFileTypeUnknown";
}

}  // namespace

FileImpl::FileImpl(const std::string& path, int mode) {
    struct stat attributes {};
    int error = ::stat(path.c_str(), &attributes) == 0 ? 0 : errno;
    if (error == ENOENT) {
        int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (created >= 0) ::close(created);
        error = ::stat(path.c_str(), &attributes) == 0 ? 0 : errno;
    }
    if (error != 0) {
        TLOG_ERROR("Error opening file [ {} ] mode: {} error:{}", path, mode, errorText(error));
        showAttributes(nullptr);
        return;
    }
    fileName_ = path;
    mode_ = mode;
    showAttributes(&attributes);
    fileHandle_ = ::open(path.c_str(), (mode == kModeReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fileHandle_ < 0) TLOG_ERROR("Error opening file [ {} ] mode: {} error:{}", path, mode, errorText(errno));
}

FileImpl::~FileImpl() { close(); }

void FileImpl::showAttributes(const struct stat* attributes) const {
    if (!kit::log::isEnabled(kit::log::Verbose)) return;
    auto value = [&](auto field) -> std::string { return attributes != nullptr ? field() : std::string("nil"); };
    std::string name = fileName_ ? fs::path(*fileName_).filename().string() : std::string("nil");
    TLOG_VERBOSE("File: {}", name);
    TLOG_VERBOSE("File size: {}", attributes != nullptr ? int64_t(attributes->st_size) : 0);
    TLOG_VERBOSE("File type: {}", value([&] { return fileType(attributes->st_mode); }));
    TLOG_VERBOSE("File ReferenceCount: {}", value([&] { return std::to_string(attributes->st_nlink); }));
    TLOG_VERBOSE("File DeviceIdentifier: {}", value([&] { return std::to_string(attributes->st_dev); }));
    TLOG_VERBOSE("File OwnerAccountName: {}", value([&] {
                     const passwd* owner = ::getpwuid(attributes->st_uid);
                     return nameOrId(owner ? owner->pw_name : nullptr, attributes->st_uid);
                 }));
    TLOG_VERBOSE("File GroupOwnerAccountName: {}", value([&] {
                     const group* owner = ::getgrgid(attributes->st_gid);
                     return nameOrId(owner ? owner->gr_name : nullptr, attributes->st_gid);
                 }));
    TLOG_VERBOSE("File PosixPermissions: {}", value([&] { return std::to_string(attributes->st_mode & 07777); }));
    TLOG_VERBOSE("File SystemFileNumber: {}", value([&] { return std::to_string(attributes->st_ino); }));
    TLOG_VERBOSE("File ExtensionHidden: {}", "nil");
    TLOG_VERBOSE("File HFSTypeCode: {}", "nil");
    TLOG_VERBOSE("File AppendOnly: {}", "nil");
    TLOG_VERBOSE("File CreationDate: {}", value([&] { return std::to_string(attributes->st_ctime); }));
    TLOG_VERBOSE("File OwnerAccountID: {}", value([&] { return std::to_string(attributes->st_uid); }));
    TLOG_VERBOSE("File GroupOwnerAccountID]: {}", value([&] { return std::to_string(attributes->st_gid); }));
    TLOG_VERBOSE("File Busy: {}", "nil");
}

void FileImpl::close() {
    if (fileHandle_ < 0) return;
    ::close(fileHandle_);
    fileHandle_ = -1;
}

bool FileImpl::seek(int64_t offset) {
    if (fileHandle_ < 0) return false;
    if (::lseek(fileHandle_, off_t(offset), SEEK_SET) < 0) {
        TLOG_ERROR("Error seeking file [ {} ] mode: {} error:{}", fileName_.value_or(""), mode_, errorText(errno));
        return false;
    }
    return true;
}

int64_t FileImpl::fileLength() const {
    struct stat attributes {};
    if (!fileName_ || ::stat(fileName_->c_str(), &attributes) != 0) {
        TLOG_ERROR("Error getting attributes file [ {} ] mode: {} error:{}", fileName_.value_or("nil"), mode_,
                   errorText(fileName_ ? errno : ENOENT));
        return 0;
    }
    return int64_t(attributes.st_size);
}

bool FileImpl::setLength(int64_t length) {
    if (fileHandle_ < 0) return false;
    TLOG_VERBOSE("File: setLength [ {} ] mode: {} size:{}", fileName_.value_or(""), mode_, length);
    if (length < 0 || ::ftruncate(fileHandle_, off_t(length)) != 0) {
        TLOG_ERROR("Error setting length [ {} ] mode: {} error:{}", fileName_.value_or(""), mode_,
                   errorText(length < 0 ? EINVAL : errno));
        return false;
    }
    return seek(length);
}

int64_t FileImpl::read(std::vector<uint8_t>& buffer, int64_t offset, int64_t count) {
    if (fileHandle_ < 0) return 0;
    TLOG_VERBOSE("File: reading [ {} ] mode: {} size:{}", fileName_.value_or(""), mode_, count);
    if (offset < 0 || count < 0) return 0;
    // Room for no more than the file still holds behind the position.
    struct stat attributes {};
    off_t position = ::lseek(fileHandle_, 0, SEEK_CUR);
    size_t wanted = size_t(count);
    if (::fstat(fileHandle_, &attributes) == 0 && position >= 0 && S_ISREG(attributes.st_mode))
        wanted = std::min(wanted, size_t(std::max<off_t>(attributes.st_size - position, 0)));
    buffer.resize(size_t(offset) + wanted);
    size_t done = 0;
    while (done < wanted) {
        ssize_t got = ::read(fileHandle_, buffer.data() + offset + done, wanted - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            TLOG_ERROR("Error reading [ {} ] mode: {} error:{}", fileName_.value_or(""), mode_, errorText(errno));
        if (got <= 0) break;
        done += size_t(got);
    }
    buffer.resize(size_t(offset) + done);
    return int64_t(done);
}

int FileImpl::writeAll(const uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t written = ::write(fileHandle_, bytes + done, count - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        done += size_t(written);
    }
    return 0;
}

int64_t FileImpl::write(const std::vector<uint8_t>& buffer, int64_t offset, int64_t count) {
    if (fileHandle_ < 0) return 0;
    TLOG_VERBOSE("File: writing [ {} ] mode: {} size:{}", fileName_.value_or(""), mode_, count);
    bool inside = isRangeInside(buffer.size(), offset, count);
    int error = inside ? writeAll(buffer.data() + offset, size_t(count)) : ERANGE;
    if (error != 0) {
        TLOG_ERROR("Error writing [ {} ] mode: {} error:{}", fileName_.value_or(""), mode_, errorText(error));
        return 0;
    }
    return count;
}

int64_t FileImpl::write(const std::vector<uint8_t>& buffer) {
    if (fileHandle_ < 0) return 0;
    TLOG_VERBOSE("File: writing [ {} ] mode: {} size:{}", fileName_.value_or(""), mode_, buffer.size());
    if (int error = writeAll(buffer.data(), buffer.size()); error != 0) {
        TLOG_ERROR("Error writing buffer [ {} ] mode: {} error:{}", fileName_.value_or(""), mode_, errorText(error));
        return 0;
    }
    return int64_t(buffer.size());
}

void FileImpl::flush() { sync(); }

bool FileImpl::sync() {
    if (fileHandle_ < 0) return false;
    if (::fsync(fileHandle_) == 0) return true;
    TLOG_ERROR("Error syncing [ {} ] mode: {} error:{}", fileName_.value_or(""), mode_, errorText(errno));
    return false;
}

void FileImpl::mkdirs(const std::string& path) {
    if (path.empty()) return;
    std::error_code error;
    if (fs::is_directory(path, error)) {
        TLOG_VERBOSE("Already exists directory [ {} ]", path);
        return;
    }
    fs::create_directories(path, error);
    if (error) TLOG_ERROR("Error making directory [ {} ] error:{}", path, error.message());
}

int FileImpl::deleteItem(const std::string& path) {
    if (path.empty()) {
        TLOG_ERROR("[File] invalid path");
        return kInvalidPath;
    }
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) error = std::make_error_code(std::errc::no_such_file_or_directory);
    else fs::remove_all(path, error);
    if (!error) return 0;
    TLOG_ERROR("Error deleting an item [ {} ] error:{}", path, error.message());
    return error.value();
}

bool FileImpl::renameFile(const std::string& oldPath, const std::string& newPath) {
    int error = 0;
    if (oldPath.empty() || newPath.empty()) error = EINVAL;
    else if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) != 0) error = errno;
    if (error == 0) return true;
    TLOG_ERROR("[File] rename Error: {} old: {} new: {}", errorText(error), oldPath, newPath);
    return false;
}

int64_t FileImpl::fileSize(const std::string& path) {
    struct stat attributes {};
    return ::stat(path.c_str(), &attributes) == 0 ? int64_t(attributes.st_size) : 0;
}

std::string FileImpl::memoryFormatter(int64_t bytes) {
    double count = double(bytes);
    double gigabytes = count / double(1 << 30);
    if (gigabytes >= 0.5) return fmt::format("{:.2f} GB", gigabytes);
    double megabytes = count / double(1 << 20);
    if (megabytes >= 0.5) return fmt::format("{:.2f} MB", megabytes);
    return fmt::format("{:.2f} bytes", count);
}

int64_t FileImpl::totalSizeUsedforPath(const std::string& path) {
    if (path.empty()) return 0;
    std::error_code error;
    fs::directory_iterator entries(path, error);
    if (error) return 0;
    int64_t sum = 0;
    for (const fs::directory_entry& entry : entries) {
        struct stat attributes {};
        if (::lstat(entry.path().c_str(), &attributes) != 0) continue;
        sum += int64_t(attributes.st_size);
        TLOG_VERBOSE("file: {}\nsize: {}", entry.path().filename().string(), int64_t(attributes.st_size));
    }
    TLOG_VERBOSE("[File] totalSizeUsedforPath:{} \nsize:{}]", path, memoryFormatter(sum));
    return sum;
}

int64_t FileImpl::totalDiskSpaceInBytesForPath(const std::string& path) { return diskSpaceOf(path).total; }

int64_t FileImpl::freeDiskSpaceInBytesForPath(const std::string& path) { return diskSpaceOf(path).free; }

int64_t FileImpl::usedDiskSpaceInBytesForPath(const std::string& path) {
    DiskSpace space = diskSpaceOf(path);
    return space.total - space.free;
}

int64_t FileImpl::totalDiskSpaceInBytes() { return totalDiskSpaceInBytesForPath(dataFolderPath()); }

int64_t FileImpl::freeDiskSpaceInBytes() { return freeDiskSpaceInBytesForPath(dataFolderPath()); }

int64_t FileImpl::usedDiskSpaceInBytes() { return usedDiskSpaceInBytesForPath(dataFolderPath()); }

std::string FileImpl::totalDiskSpace() { return memoryFormatter(totalDiskSpaceInBytes()); }

std::string FileImpl::freeDiskSpace() { return memoryFormatter(freeDiskSpaceInBytes()); }

std::string FileImpl::usedDiskSpace() { return memoryFormatter(usedDiskSpaceInBytes()); }

}  // namespace tovik
