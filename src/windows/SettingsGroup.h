#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// A titled card of controls on a settings page, with an optional footnote.
// An absent title or footer leaves no space: the group then starts or ends
// with its card. Controls are stacked in the card with addRow().
class SettingsGroup : public QWidget {
    Q_OBJECT
public:
    SettingsGroup(std::optional<QString> title, std::optional<QString> footer, QWidget* parent = nullptr);

    const std::optional<QString>& title() const { return title_; }
    const std::optional<QString>& footer() const { return footer_; }
    void addRow(QWidget* row);
    QVBoxLayout* content() const { return content_; }
    QWidget* card() const { return card_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* footerLabel() const { return footerLabel_; }

    // The settings pages' labels: plain text in one colour, faded while
    // disabled.
    static QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    // The pages' push buttons: plain or filled with the accent (prominent),
    // at the small or the regular control size.
    enum class ButtonStyle { plain, prominent };
    enum class ControlSize { small, regular };
    static QPushButton* pushButton(const QString& text, ButtonStyle style, ControlSize size, QWidget* parent = nullptr);

private:
    std::optional<QString> title_;
    std::optional<QString> footer_;
    QLabel* titleLabel_ = nullptr;
    QLabel* footerLabel_ = nullptr;
    QWidget* card_ = nullptr;
    QVBoxLayout* content_ = nullptr;
};
