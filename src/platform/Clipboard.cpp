#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void DesktopClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QString DesktopClipboard::text() const { return QGuiApplication::clipboard()->text(); }
