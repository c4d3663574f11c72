#pragma once

#include <QString>

// What this build was configured with. The values live in one generated
// source file, so a new build number recompiles that file alone.
namespace BuildInfo {

// The project version, e.g. "0.1.0".
QString version();
// The commit count of the checkout at configure time; "1" outside a checkout.
QString buildNumber();
// The product's web site, support mail (mailto) and the address named in
// outgoing requests; each empty unless the build sets it.
QString webAddress();
QString supportAddress();
QString productAddress();

} // namespace BuildInfo
