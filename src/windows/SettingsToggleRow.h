#pragma once

#include <QWidget>

class SwitchToggle;

// One switch of a settings page: its symbol and title, then the switch at the
// row's right edge. A click on the row or the switch asks for the other value
// through flipped(); the row shows a value only when its binding sets it, so
// what it shows is always the owner's.
class SettingsToggleRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSymbolWidth = 16;
    static constexpr int kSymbolGap = 8;

    SettingsToggleRow(QString title, QString symbol, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& symbol() const { return symbol_; }
    bool isOn() const;
    // Shows the value; announces nothing.
    void setOn(bool on);
    SwitchToggle* switchButton() const { return switch_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user asked for this value.
    void flipped(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString title_;
    QString symbol_;
    SwitchToggle* switch_;
    bool pressed_ = false;
};

// Binds `row` to one Boolean of a settings owner: the row shows the owner's
// value now and after every change the owner announces (never writing it
// back), and a flip by the user assigns the asked-for value.
template <typename Owner>
SettingsToggleRow* bindToggleRow(SettingsToggleRow* row, Owner& owner, bool (Owner::*get)() const,
                                 void (Owner::*set)(bool), void (Owner::*changed)(bool))
{
    row->setOn((owner.*get)());
    QObject::connect(&owner, changed, row, [row](bool value) { row->setOn(value); });
    QObject::connect(row, &SettingsToggleRow::flipped, &owner, [&owner, set](bool value) { (owner.*set)(value); });
    return row;
}
