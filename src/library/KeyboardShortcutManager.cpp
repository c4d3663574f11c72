#include "library/KeyboardShortcutManager.h"

#include "platform/AppContext.h"
#include "platform/NotificationCenter.h"
#include "platform/StoredSetting.h"
#include "platform/UserDefaults.h"

#include <QVariantMap>

#include <limits>

namespace {

const QString kKeyCodeMember = QStringLiteral("keyCode");
const QString kModifiersMember = QStringLiteral("modifiers");

// An integer member within the unsigned 32-bit range; anything else is
// unreadable.
std::optional<std::uint32_t> storedNumber(const QVariantMap& map, const QString& member)
{
    const auto found = map.constFind(member);
    if (found == map.cend())
        return std::nullopt;
    switch (found->typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qlonglong value = found->toLongLong();
        if (value < 0 || value > qlonglong(std::numeric_limits<std::uint32_t>::max()))
            return std::nullopt;
        return std::uint32_t(value);
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qulonglong value = found->toULongLong();
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        return std::uint32_t(value);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

KeyboardShortcutManager& KeyboardShortcutManager::shared()
{
    return AppContext::current().shared<KeyboardShortcutManager>();
}

KeyboardShortcutManager::KeyboardShortcutManager()
{
    for (const OrvellaShortcut shortcut : OrvellaShortcuts::allCases)
        bindings_[shortcut] = load(shortcut);
}

KeyboardShortcutManager::~KeyboardShortcutManager() = default;

QString KeyboardShortcutManager::defaultsKey(OrvellaShortcut shortcut)
{
    return kKeyPrefix + OrvellaShortcuts::rawValue(shortcut);
}

std::optional<ShortcutBinding> KeyboardShortcutManager::load(OrvellaShortcut shortcut)
{
    const UserDefaults& defaults = AppContext::current().defaults();
    const QString key = defaultsKey(shortcut);
    const ShortcutBinding fallback = OrvellaShortcuts::defaultBinding(shortcut);
    if (!defaults.contains(key))
        return fallback;
    if (defaults.string(key) == kDisabledValue)
        return std::nullopt;
    const auto map = defaults.dictionary(key);
    if (!map || map->isEmpty())
        return fallback;
    const auto keyCode = storedNumber(*map, kKeyCodeMember);
    const auto modifiers = storedNumber(*map, kModifiersMember);
    if (!keyCode || !modifiers)
        return fallback;
    return ShortcutBinding(*keyCode, *modifiers);
}

std::optional<ShortcutBinding> KeyboardShortcutManager::binding(OrvellaShortcut shortcut) const
{
    const auto found = bindings_.find(shortcut);
    return found == bindings_.end() ? std::nullopt : found->second;
}

void KeyboardShortcutManager::store(OrvellaShortcut shortcut, const std::optional<ShortcutBinding>& binding)
{
    bindings_[shortcut] = binding;
    Q_EMIT bindingsChanged();
    UserDefaults& defaults = AppContext::current().defaults();
    if (binding)
        StoredSetting<QVariantMap>(defaults, defaultsKey(shortcut))
            .store({{kKeyCodeMember, qlonglong(binding->keyCode)}, {kModifiersMember, qlonglong(binding->modifiers)}});
    else
        StoredSetting<QString>(defaults, defaultsKey(shortcut)).store(kDisabledValue);
    AppContext::current().notifications().post(NotificationName::orvellaShortcutsChanged);
}

void KeyboardShortcutManager::setBinding(const std::optional<ShortcutBinding>& binding, OrvellaShortcut shortcut)
{
    store(shortcut, binding);
}

void KeyboardShortcutManager::resetToDefaults()
{
    for (const OrvellaShortcut shortcut : OrvellaShortcuts::allCases)
        store(shortcut, OrvellaShortcuts::defaultBinding(shortcut));
}
