#include "pill/PillVisibilityManager.h"

#include "platform/AppContext.h"
#include "platform/UserDefaults.h"

PillVisibilityManager& PillVisibilityManager::shared() { return AppContext::current().shared<PillVisibilityManager>(); }

PillVisibilityManager::PillVisibilityManager()
{
    // A missing or non-Boolean value leaves the element shown; nothing is written.
    const UserDefaults& defaults = AppContext::current().defaults();
    showAlbumArt_ = defaults.boolValue(kShowAlbumArtKey).value_or(true);
    showVisualizer_ = defaults.boolValue(kShowVisualizerKey).value_or(true);
    showTitle_ = defaults.boolValue(kShowTitleKey).value_or(true);
    showPrevButton_ = defaults.boolValue(kShowPrevButtonKey).value_or(true);
    showNextButton_ = defaults.boolValue(kShowNextButtonKey).value_or(true);
}

PillVisibilityManager::~PillVisibilityManager() = default;

void PillVisibilityManager::assign(bool& field, bool value, const QString& key,
                                   void (PillVisibilityManager::*changed)(bool))
{
    Q_EMIT aboutToChange();
    field = value;
    Q_EMIT(this->*changed)(field);
    AppContext::current().defaults().setBool(key, field);
}

void PillVisibilityManager::setShowAlbumArt(bool value)
{
    assign(showAlbumArt_, value, kShowAlbumArtKey, &PillVisibilityManager::showAlbumArtChanged);
}

void PillVisibilityManager::setShowVisualizer(bool value)
{
    assign(showVisualizer_, value, kShowVisualizerKey, &PillVisibilityManager::showVisualizerChanged);
}

void PillVisibilityManager::setShowTitle(bool value)
{
    assign(showTitle_, value, kShowTitleKey, &PillVisibilityManager::showTitleChanged);
}

void PillVisibilityManager::setShowPrevButton(bool value)
{
    assign(showPrevButton_, value, kShowPrevButtonKey, &PillVisibilityManager::showPrevButtonChanged);
}

void PillVisibilityManager::setShowNextButton(bool value)
{
    assign(showNextButton_, value, kShowNextButtonKey, &PillVisibilityManager::showNextButtonChanged);
}

double PillVisibilityManager::preferredPillWidth() const
{
    double width = Width::horizontalPadding + Width::playButton;
    if (showAlbumArt_)
        width += Width::albumArt;
    if (showVisualizer_)
        width += Width::visualizer;
    if (showPrevButton_)
        width += Width::prevButton;
    if (showNextButton_)
        width += Width::nextButton;
    if (showTitle_)
        width += Width::title;
    return width;
}
