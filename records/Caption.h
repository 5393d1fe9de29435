#pragma once

#include <QString>
#include <functional>
#include <type_traits>

// A caption of a window's control: a fixed text, or a function that gives the
// text from the custom field labels and is asked again whenever they change.
class TCaption
{
public:
    TCaption(const QString &text)
        : m_text(text)
    { }
    template <typename F, std::enable_if_t<std::is_invocable_r_v<QString, F &>, int> = 0>
    TCaption(F follow)
        : m_follow(std::move(follow))
    { }

    QString Text() const { return m_follow ? m_follow() : m_text; }
    bool FollowsLabels() const { return bool(m_follow); }

private:
    QString m_text;
    std::function<QString()> m_follow;
};
