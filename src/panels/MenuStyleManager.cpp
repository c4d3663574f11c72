#include "panels/MenuStyleManager.h"

#include "platform/AppContext.h"

MenuStyleManager& MenuStyleManager::shared() { return AppContext::current().shared<MenuStyleManager>(); }

MenuStyleManager::MenuStyleManager()
    : stored_(AppContext::current().defaults(), kStyleKey)
{
    // Only the glass style's own text selects it; anything else is classic.
    if (stored_.stored() == OrvellaMenuStyles::rawValue(OrvellaMenuStyle::liquidGlass))
        style_ = OrvellaMenuStyle::liquidGlass;
}

MenuStyleManager::~MenuStyleManager() = default;

void MenuStyleManager::setStyle(OrvellaMenuStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    stored_.store(OrvellaMenuStyles::rawValue(style_));
    Q_EMIT styleChanged(style_);
}
