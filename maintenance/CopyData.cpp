#include "CopyData.h"

#include <cstring>

RCopyDataSplit SplitCopyData(QByteArrayView piece, bool atLineStart)
{
    const char *const begin = piece.data();
    const qsizetype size = piece.size();
    const auto startsLine = [&](qsizetype at) {
        return at == 0 ? atLineStart : begin[at - 1] == '\n';
    };
    // Backslashes are rare in the data (text escapes them, hex has one per
    // value), so looking only at them keeps the search at memchr's speed.
    qsizetype at = 0;
    while (at < size) {
        const void *hit = std::memchr(begin + at, '\\', size_t(size - at));
        if (!hit)
            break;
        at = static_cast<const char *>(hit) - begin;
        if (startsLine(at)) {
            if (at + 1 == size)
                return {at, -1};
            if (begin[at + 1] == '.') {
                if (at + 2 == size)
                    return {at, -1};
                if (begin[at + 2] == '\n')
                    return {at, at};
            }
        }
        ++at;
    }
    return {size, -1};
}
