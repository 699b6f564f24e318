/*
 * Checks the layout of a runtime configuration image and counts what it holds. After a device
 * header that supplies the address string and port, the file is a run of elements. Each element
 * has a 6-byte head (length, kind, value, payload size). The first element must be a connections
 * head. Count heads follow in rank order, then channel items numbered from 0 within each kind,
 * then FBD blocks. At the end, every declared count must match the channels found. Reader walks
 * the elements, and its fail reports the byte offset of the element in question.
 */
#include "ConfigImage.h"

#include <cstring>
#include <map>

namespace zo::runtime {

namespace {

enum Kind : uint8_t { kBlock = 1, kOut = 3, kIn = 4, kConnections = 5, kNetOut = 7, kNetIn = 8 };

// Order of the count heads in the file.
int countRank(uint8_t kind) {
    // Count heads must appear with strictly rising rank (out, in, net out, net in). A rank of 0
    // means the kind is never a count head.
    switch (kind) {
        case kOut: return 1;
        case kIn: return 2;
        case kNetOut: return 3;
        case kNetIn: return 4;
        default: return 0;
    }
}

struct Head {
    uint16_t length;
    uint8_t kind;
    int16_t value;
    uint8_t size;
};

class Reader {
public:
    Reader(const std::string& bytes, size_t start) : bytes_(bytes), pos_(start) {}
    bool atEnd() const { return pos_ == bytes_.size(); }
    size_t pos() const { return pos_; }

    // The length and value are copied in host byte order. pos_ moves past the element only when
    // every check passes, so a failure names the element's own offset. For example, a length of 12
    // needs a size of 6.
    bool next(Head& head, std::string& error) {
        if (bytes_.size() - pos_ < 6) return fail(error, "заголовок элемента обрезан");
        const char* p = bytes_.data() + pos_;
        std::memcpy(&head.length, p, 2);
        head.kind = uint8_t(p[2]);
        std::memcpy(&head.value, p + 3, 2);
        head.size = uint8_t(p[5]);
        if (head.length < 6) return fail(error, "элемент короче своего заголовка");
        if (head.length > bytes_.size() - pos_) return fail(error, "элемент выходит за конец файла");
        if (head.size != uint8_t(head.length - 6)) return fail(error, "размер элемента не совпадает с его длиной");
        pos_ += head.length;
        return true;
    }

    // Callers build a Reader at an element's start just to report that offset.
    bool fail(std::string& error, const std::string& what) const {
        error = "смещение " + std::to_string(pos_) + ": " + what;
        return false;
    }

private:
    const std::string& bytes_;
    size_t pos_;
};

}  // namespace

bool ParseConfig(const std::string& bytes, const HeaderLayout& header, ConfigImage& image, std::string& error) {
    image = ConfigImage{};
    if (bytes.size() < header.size) {
        error = "файл короче заголовка устройства (" + std::to_string(header.size) + " байт)";
        return false;
    }
    const char* ip = bytes.data() + header.ipOffset;
    // strnlen stops at the first zero byte or after ipSize bytes, whichever comes first.
    image.address.assign(ip, strnlen(ip, header.ipSize));
    std::memcpy(&image.port, bytes.data() + header.portOffset, 2);

    Reader reader(bytes, header.size);
    Head head{};
    if (!reader.next(head, error)) return false;
    if (head.kind != kConnections || head.length != 6 || head.value < 1)
        return Reader(bytes, header.size).fail(error, "первым должен идти элемент соединений с числом цепей 1 или больше");
    // The head's value is the net count plus one: a value of 5 gives 4 nets.
    image.nets = uint32_t(head.value - 1);

    std::map<uint8_t, int> counts;  // count heads
    std::map<uint8_t, int> items;   // items met so far, by kind
    int lastRank = 0;
    enum class Phase { Counts, Items, Blocks } phase = Phase::Counts;
    while (!reader.atEnd()) {
        const size_t at = reader.pos();
        if (!reader.next(head, error)) return false;
        const int rank = countRank(head.kind);
        Reader here(bytes, at);
        // A payload-free head is taken as a count head only while still in the count phase and
        // only when its rank is higher than the last one. A second out head after an in head
        // therefore falls through and is checked as a channel.
        if (phase == Phase::Counts && rank > lastRank && head.length == 6) {
            if (head.value < 1) return here.fail(error, "число каналов меньше 1");
            counts[head.kind] = head.value;
            lastRank = rank;
            continue;
        }
        // Kinds may interleave, but within a kind the numbers must run 0, 1, 2 in file order. A
        // channel whose kind has no count head is rejected here.
        if (rank > 0) {
            if (phase == Phase::Blocks) return here.fail(error, "канал после FBD блоков");
            phase = Phase::Items;
            if (counts.count(head.kind) == 0) return here.fail(error, "канал без числа каналов своего вида");
            if (head.value != items[head.kind]) return here.fail(error, "номер канала не по порядку");
            if ((head.kind == kNetOut || head.kind == kNetIn) && head.length != 12)
                return here.fail(error, "длина сетевого канала не 12 байт");
            ++items[head.kind];
            ++image.channels;
            continue;
        }
        // Once an FBD block has been seen, any further channel is rejected above.
        if (head.kind != kBlock) return here.fail(error, "неизвестный вид элемента " + std::to_string(head.kind));
        if (head.value != -1) return here.fail(error, "значение элемента FBD блока не -1");
        phase = Phase::Blocks;
        ++image.blocks;
    }
    // Kinds that have items but no count head were already rejected, so only declared kinds need
    // checking here.
    for (const auto& [kind, count] : counts) {
        if (items[kind] != count) {
            error = "каналы вида " + std::to_string(kind) + ": объявлено " + std::to_string(count) + ", есть " +
                    std::to_string(items[kind]);
            return false;
        }
    }
    return true;
}

}  // namespace zo::runtime
