#pragma once

#include <functional>

// The pages of the option editor, as the flags EditOptions takes; the editor
// shows the pages of the set bits in the order 下拉选项, 标签定义, 合同选项,
// 证照选项, 考核选项, 退休选项.
namespace OptionPages {
enum : int {
    Contract = 1,
    Test = 2,
    Certificate = 4,
    PickItems = 8,
    Labels = 16,
    Retirement = 32,
    All = 63,
};
} // namespace OptionPages

// Opens the option editor with the pages of flags. The editor lives in a
// layer above the windows that offer it (record lists, the profile window),
// so the program installs the opener at start-up. Without one the call
// raises a QmError that says so.
using TOptionsOpener = std::function<void(int flags)>;
// Installs opener (nullptr removes it) and returns the previous one.
TOptionsOpener SetOptionsOpener(TOptionsOpener opener);
void EditOptions(int flags);
