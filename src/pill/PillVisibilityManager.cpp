#include "pill/PillVisibilityManager.h"

#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

PillVisibilityManager& PillVisibilityManager::shared() { return AppContext::current().shared<PillVisibilityManager>(); }

PillVisibilityManager::Switch::Switch(UserDefaults& defaults, const QString& key)
    : setting(defaults, key, true)
    , value(setting.value())
{}

// A missing or non-Boolean value leaves the element shown; nothing is written.
PillVisibilityManager::PillVisibilityManager()
    : showAlbumArt_(AppContext::current().defaults(), kShowAlbumArtKey)
    , showVisualizer_(AppContext::current().defaults(), kShowVisualizerKey)
    , showTitle_(AppContext::current().defaults(), kShowTitleKey)
    , showPrevButton_(AppContext::current().defaults(), kShowPrevButtonKey)
    , showNextButton_(AppContext::current().defaults(), kShowNextButtonKey)
{}

PillVisibilityManager::~PillVisibilityManager() = default;

void PillVisibilityManager::assign(Switch& target, bool value, void (PillVisibilityManager::*changed)(bool))
{
    Q_EMIT aboutToChange();
    target.value = value;
    Q_EMIT(this->*changed)(target.value);
    target.setting.store(target.value);
}

void PillVisibilityManager::setShowAlbumArt(bool value)
{
    assign(showAlbumArt_, value, &PillVisibilityManager::showAlbumArtChanged);
}

void PillVisibilityManager::setShowVisualizer(bool value)
{
    assign(showVisualizer_, value, &PillVisibilityManager::showVisualizerChanged);
}

void PillVisibilityManager::setShowTitle(bool value)
{
    assign(showTitle_, value, &PillVisibilityManager::showTitleChanged);
}

void PillVisibilityManager::setShowPrevButton(bool value)
{
    assign(showPrevButton_, value, &PillVisibilityManager::showPrevButtonChanged);
}

void PillVisibilityManager::setShowNextButton(bool value)
{
    assign(showNextButton_, value, &PillVisibilityManager::showNextButtonChanged);
}

double PillVisibilityManager::preferredPillWidth() const
{
    double width = Width::horizontalPadding + Width::playButton;
    if (showAlbumArt_.value)
        width += Width::albumArt;
    if (showVisualizer_.value)
        width += Width::visualizer;
    if (showPrevButton_.value)
        width += Width::prevButton;
    if (showNextButton_.value)
        width += Width::nextButton;
    if (showTitle_.value)
        width += Width::title;
    return width;
}
