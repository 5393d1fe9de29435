/*
 * Wraps the program's folder chooser: a missing start folder falls back to home, and a chosen path
 * comes back cleaned.
 */
#include "DirPicker.h"

#include "Utils.h"

#include <QDir>
#include <QFileInfo>

bool PickFolder(const QString &start, QString &chosen)
{
    const QString from = QFileInfo(start).isDir() ? start : QDir::homePath();
    const QString picked = fileChooser().chooseFolder(QStringLiteral("请选择备份目录"), from);
    chosen = picked.isEmpty() ? start : QDir::cleanPath(picked);
    return !picked.isEmpty();
}
