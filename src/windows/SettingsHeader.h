#pragma once

#include <QWidget>

class QLabel;

// The title block at the top of every settings page: a large bold title over
// one line of explanation.
class SettingsHeader : public QWidget {
public:
    SettingsHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
};
