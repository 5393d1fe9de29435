/*
 * Keeps the single installed option-editor opener in a function-local static, created on first
 * use; EditOptions calls whatever is installed at that moment.
 */
#include "OptionOpener.h"

#include "Error.h"

namespace {

TOptionsOpener &optionsOpener()
{
    static TOptionsOpener opener;
    return opener;
}

} // namespace

TOptionsOpener SetOptionsOpener(TOptionsOpener opener)
{
    TOptionsOpener previous = std::move(optionsOpener());
    optionsOpener() = std::move(opener);
    return previous;
}

void EditOptions(int flags)
{
    if (!optionsOpener())
        throw QmError(QStringLiteral("本程序没有安装选项设置窗口."));
    optionsOpener()(flags);
}
