#pragma once

#include <QByteArrayView>

// The data of a "COPY ... FROM stdin" in a restore script runs up to a line
// holding only "\.". The script arrives in pieces of any size, and a table's
// data can be hundreds of megabytes in lines of several megabytes each
// (attachments as hex text), so a piece is searched once, and all of it that
// cannot be the start of that line goes on to the server at once.
struct RCopyDataSplit
{
    // Bytes of data from the piece's start that may be sent now.
    qsizetype send = 0;
    // Where the closing line starts in the piece, -1 when it is not there;
    // the data resumes after its 3 bytes.
    qsizetype end = -1;
};

// atLineStart: whether the piece starts a line (the byte before it was a
// line end, or the data just began).
RCopyDataSplit SplitCopyData(QByteArrayView piece, bool atLineStart);
