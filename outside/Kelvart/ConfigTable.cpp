/*
 * Checks a simplified controller configuration file and turns its table into assembler include
 * text. ParseConfig expects a header of kHeaderSize bytes, then one net count byte, then a chain
 * of blocks, each starting with its own length byte, ended by a zero byte that must be the file's
 * last byte. IncludeText turns the parsed record into .equ constants and a CfgTable of .db rows.
 */
#include "outside/Kelvart/ConfigTable.h"

#include <cstdio>

namespace zo::kelvart {

bool ParseConfig(const std::string& bytes, ConfigTable& out, std::string& reason) {
    out = ConfigTable{};
    // The smallest file is the header, the net count and the end mark, with no block at all.
    if (bytes.size() < kHeaderSize + 2) {
        reason = "файл короче заголовка контроллера, числа цепей и метки конца";
        return false;
    }
    out.address = uint8_t(bytes[kAddressOffset]);
    out.nets = uint8_t(bytes[kHeaderSize]);
    size_t pos = kHeaderSize + 1;
    while (true) {
        if (pos >= bytes.size()) {
            reason = "нет метки конца";
            return false;
        }
        const size_t length = uint8_t(bytes[pos]);
        if (length == 0) break;
        // For example, lengths 5 then 3 move pos by 5 and then by 3 and count 2 blocks. A length
        // below 3, or one that runs past the file's end, is rejected.
        if (length < 3 || pos + length > bytes.size()) {
            reason = "блок " + std::to_string(out.blocks + 1) + " в байте " + std::to_string(pos) + " длиной " +
                     std::to_string(length) + " не помещается в файле";
            return false;
        }
        ++out.blocks;
        pos += length;
    }
    if (pos + 1 != bytes.size()) {
        reason = "после метки конца есть данные";
        return false;
    }
    // The table keeps the net count, every block and the end mark.
    out.table = bytes.substr(kHeaderSize + 1);
    return true;
}

std::string IncludeText(const ConfigTable& t, const std::string& sourceName) {
    // The name is a comment of one line: a line end or other control character in it would start a line of code.
    std::string name = sourceName;
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    std::string text = "; Configuration table converted by Kelvart from " + name + "\r\n";
    text += ".equ CFG_ADDRESS = " + std::to_string(int(t.address)) + "\r\n";
    text += ".equ CFG_NETS = " + std::to_string(t.nets) + "\r\n";
    text += ".equ CFG_BLOCKS = " + std::to_string(t.blocks) + "\r\n";
    text += ".equ CFG_SIZE = " + std::to_string(t.table.size()) + "\r\n";
    text += "CfgTable:\r\n";
    std::string bytes = t.table;
    // The .db data is padded to an even byte count, while CFG_SIZE keeps the unpadded size: 9
    // table bytes give 10 .db bytes and CFG_SIZE 9.
    if (bytes.size() % 2) bytes.push_back('\0');
    for (size_t i = 0; i < bytes.size(); i += 16) {
        text += ".db ";
        for (size_t j = i; j < bytes.size() && j < i + 16; ++j) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%s0x%02X", j == i ? "" : ", ", unsigned(uint8_t(bytes[j])));
            text += hex;
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace zo::kelvart
