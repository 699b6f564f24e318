#include "configurator/link/ProjectComparison.h"

#include <QFile>
#include <QHashFunctions>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zo::configurator {

namespace {

// The digest of a stream of bytes, the same however the stream is cut: two
// 64-bit hashes (Qt's qHash, seeded apart) chained over its blocks of 64 KiB,
// and its length. Fast rather than proof against a forger: it is kept and
// compared within one run of the program, never stored.
class TStreamDigest {
public:
    TStreamDigest() { block_.reserve(kBlock); }
    void Add(const char* data, size_t size) {
        length_ += size;
        if (!block_.empty()) {
            const size_t take = std::min(size, kBlock - block_.size());
            block_.insert(block_.end(), data, data + take);
            data += take;
            size -= take;
            if (block_.size() < kBlock) return;
            hashBlock(block_.data(), block_.size());
            block_.clear();
        }
        for (; size >= kBlock; data += kBlock, size -= kBlock) hashBlock(data, kBlock);
        block_.insert(block_.end(), data, data + size);
    }
    QByteArray Result() {
        hashBlock(block_.data(), block_.size());
        block_.clear();
        QByteArray digest(3 * sizeof(uint64_t), '\0');
        const uint64_t parts[3] = {uint64_t(first_), uint64_t(second_), length_};
        std::memcpy(digest.data(), parts, sizeof parts);
        return digest;
    }

private:
    static constexpr size_t kBlock = 65536;
    void hashBlock(const char* data, size_t size) {
        const QByteArrayView bytes(data, qsizetype(size));
        first_ = qHash(bytes, first_);
        second_ = qHash(bytes, second_ ^ size_t(0x9e3779b97f4a7c15ULL));
    }
    std::vector<char> block_;
    size_t first_ = 0x51ed27a1u;
    size_t second_ = 0x2545f491u;
    uint64_t length_ = 0;
};

extern "C" void AddToDigest(void* context, const char* data, int32_t size) {
    if (data && size > 0) static_cast<TStreamDigest*>(context)->Add(data, size_t(size));
}

int64_t modifiedNs(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The digest of the regular file at path and what it is (through its links):
// opened without waiting (a pipe put there holds nothing up), read no further
// than the size it has when opened. Nothing for anything but a regular file.
std::optional<QByteArray> digestOfFile(const QString& path, struct stat& st) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<QByteArray> digest;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        TStreamDigest hash;
        char buffer[65536];
        int64_t left = int64_t(st.st_size);
        bool failed = false;
        while (left > 0) {
            const ssize_t n = ::read(fd, buffer, size_t(std::min<int64_t>(left, int64_t(sizeof buffer))));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            hash.Add(buffer, size_t(n));
            left -= n;
        }
        if (!failed) digest = hash.Result();
    }
    ::close(fd);
    return digest;
}

}  // namespace

std::optional<QByteArray> WorkDigest(TProjectWorkTextProc workText) {
    if (!workText) return std::nullopt;
    TStreamDigest hash;
    if (workText(AddToDigest, &hash) != 0) return std::nullopt;
    return hash.Result();
}

TFileStamp StampOf(const QString& path) {
    TFileStamp stamp;
    struct stat st {};
    // Only a regular file is opened (a device is not even opened).
    if (::stat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
    // A file that cannot be read is stamped by what it is, without its bytes.
    std::optional<QByteArray> digest = digestOfFile(path, st);
    if (!S_ISREG(st.st_mode)) return stamp;
    stamp.Exists = true;
    stamp.Device = uint64_t(st.st_dev);
    stamp.Inode = uint64_t(st.st_ino);
    stamp.Size = int64_t(st.st_size);
    stamp.ModifiedNs = modifiedNs(st);
    if (digest) stamp.Digest = std::move(*digest);
    return stamp;
}

FileCheck CheckFile(const TFileStamp& kept, const QString& path) {
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0) return FileCheck::Same;
    if (!S_ISREG(st.st_mode)) return FileCheck::NotAFile;
    if (!kept.Exists) return FileCheck::Changed;
    if (uint64_t(st.st_dev) == kept.Device && uint64_t(st.st_ino) == kept.Inode && int64_t(st.st_size) == kept.Size &&
        modifiedNs(st) == kept.ModifiedNs)
        return FileCheck::Same;
    // Written again with the same bytes (or copied back): nothing of another's would be lost.
    if (int64_t(st.st_size) != kept.Size) return FileCheck::Changed;
    const std::optional<QByteArray> digest = digestOfFile(path, st);
    if (!digest) return S_ISREG(st.st_mode) ? FileCheck::Changed : FileCheck::NotAFile;
    return !kept.Digest.isEmpty() && *digest == kept.Digest ? FileCheck::Same : FileCheck::Changed;
}

}  // namespace zo::configurator
