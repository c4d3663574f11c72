#include "online/SpotifyAuthManager.h"

#include "platform/AppContext.h"

SpotifyAuthManager& SpotifyAuthManager::shared() { return AppContext::current().shared<SpotifyAuthManager>(); }

SpotifyAuthManager::SpotifyAuthManager() = default;
SpotifyAuthManager::~SpotifyAuthManager() = default;
