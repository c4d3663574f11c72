#pragma once

#include "library/OrvellaShortcut.h"
#include "library/ShortcutBinding.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>

namespace NotificationName {
// Posted after every change of a binding; the hot keys are registered anew.
inline const QString orvellaShortcutsChanged = QStringLiteral("com.quillfen.orvella.shortcutsChanged");
} // namespace NotificationName

// The persisted chords of the three global shortcuts. A shortcut without a
// chord is disabled. Read once at creation; GUI thread only.
class KeyboardShortcutManager : public QObject {
    Q_OBJECT
public:
    using Bindings = std::map<OrvellaShortcut, std::optional<ShortcutBinding>>;

    static inline const QString kKeyPrefix = QStringLiteral("orvella.shortcut.");
    static inline const QString kDisabledValue = QStringLiteral("disabled");

    static KeyboardShortcutManager& shared();
    KeyboardShortcutManager();
    ~KeyboardShortcutManager() override;

    // Holds an entry for every shortcut.
    const Bindings& bindings() const { return bindings_; }
    std::optional<ShortcutBinding> binding(OrvellaShortcut shortcut) const;

    // Stores the chord, or disables the shortcut with nothing; no check that
    // the chord is free.
    void setBinding(const std::optional<ShortcutBinding>& binding, OrvellaShortcut shortcut);
    // Every shortcut back to its default chord, announced after each one.
    void resetToDefaults();

    static QString defaultsKey(OrvellaShortcut shortcut);

Q_SIGNALS:
    void bindingsChanged();

private:
    static std::optional<ShortcutBinding> load(OrvellaShortcut shortcut);
    void store(OrvellaShortcut shortcut, const std::optional<ShortcutBinding>& binding);

    Bindings bindings_;
};
