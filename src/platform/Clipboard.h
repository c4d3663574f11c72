#pragma once

#include <QString>

// The system clipboard, text only.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

// The desktop clipboard through Qt.
class DesktopClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
    QString text() const override;
};
