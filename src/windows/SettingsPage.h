#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;
class SettingsGroup;
class SettingsHeader;

// The layout every settings page shares: a header, then the page's groups
// and other items stacked 22 points apart inside 28 points of margin, then
// a flexible space. The settings view scrolls it.
class SettingsPage : public QWidget {
public:
    SettingsPage(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    SettingsHeader* header() const { return header_; }
    SettingsGroup* addGroup(std::optional<QString> title, std::optional<QString> footer);
    void addItem(QWidget* item);
    // Ends the page with its flexible space (at least 12 points).
    void finish();

private:
    QVBoxLayout* stack_;
    SettingsHeader* header_;
};
