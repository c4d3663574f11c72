#pragma once

#include "nowplaying/AudioSources.h"
#include "platform/StoredSetting.h"

#include <QObject>
#include <QString>

// The user's choice of audio sources, persisted and announced on every
// change.
class AudioSourceManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kStorageKey = QStringLiteral("orvella.audio.sources");
    // Posted on the in-process notification center after every change.
    static inline const QString kChangedNotification = QStringLiteral("com.quillfen.orvella.audioSourceChanged");

    static AudioSourceManager& shared();
    AudioSourceManager();
    ~AudioSourceManager() override;

    AudioSources enabledSources() const { return enabledSources_; }
    // Runs the change hook on every assignment, also of an equal value (an
    // equal value is not stored again).
    void setEnabledSources(AudioSources sources);
    // Adds the sources when any of them is missing, otherwise removes them.
    void toggle(AudioSources sources);

    bool includesAppleMusic() const { return enabledSources_.contains(AudioSources::appleMusic()); }
    bool includesSpotify() const { return enabledSources_.contains(AudioSources::spotify()); }
    bool includesSystemAudio() const { return enabledSources_.contains(AudioSources::systemAudio()); }

Q_SIGNALS:
    void enabledSourcesChanged(AudioSources sources);

private:
    StoredSetting<qint64> stored_;
    AudioSources enabledSources_;
};
