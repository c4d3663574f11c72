#pragma once

#include "windows/ApplicationVersion.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QScrollArea;

// The settings window's content: a sidebar of the five sections on the left,
// the chosen section's page on the right. The page is made anew from the
// shared owners each time its section is chosen. GUI thread only.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    enum class Section { customization, widget, general, accounts, about };

    static constexpr int kWidth = 720;
    static constexpr int kHeight = 540;
    static constexpr int kSidebarWidth = 180;

    // In sidebar order.
    static QList<Section> allSections();
    static QString rawValue(Section section);
    // Exactly the five raw values; any other text gives none.
    static std::optional<Section> fromRawValue(const QString& raw);
    static QString title(Section section);
    static QString icon(Section section);

    // Where the About page's version and build come from (the running
    // application unless a test says otherwise).
    using InfoSource = std::function<QVariantMap()>;

    explicit SettingsView(InfoSource info = &ApplicationVersion::applicationInfo, QWidget* parent = nullptr);

    Section section() const { return section_; }
    // The sidebar rows' action: a new section replaces the page; the current
    // one changes nothing.
    void setSection(Section section);
    QWidget* page() const { return page_; }
    QScrollArea* pageArea() const { return pageArea_; }
    QAbstractButton* sidebarRow(Section section) const;
    // Read when the About page was last built.
    const ApplicationVersion& aboutVersion() const { return aboutVersion_; }

Q_SIGNALS:
    void sectionChanged(Section section);

private:
    QWidget* buildPage(Section section);
    void showPage(QWidget* page);
    void updateRows();

    InfoSource info_;
    Section section_ = Section::customization;
    QList<QAbstractButton*> rows_;
    QScrollArea* pageArea_ = nullptr;
    QWidget* page_ = nullptr;
    ApplicationVersion aboutVersion_;
};
