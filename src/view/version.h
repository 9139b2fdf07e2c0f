#pragma once
// The program version shown in the title, and the web addresses of the 关于 menu and the
// WordPress tutorial link. The addresses are build settings (CMake cache variables).

#include <QString>

namespace korvane::view {

inline const QString current_version = QStringLiteral("v1.1.9");
inline const QString kWindowTitlePrefix = QStringLiteral("Korvane 微信自动化工具 ");

inline QString window_title() { return kWindowTitlePrefix + current_version; }

inline const QString kTutorialUrl = QStringLiteral(KORVANE_TUTORIAL_URL);
inline const QString kFaqUrl = QStringLiteral(KORVANE_FAQ_URL);
inline const QString kChangelogUrl = QStringLiteral(KORVANE_CHANGELOG_URL);
inline const QString kWordpressTutorialUrl = QStringLiteral(KORVANE_WORDPRESS_TUTORIAL_URL);
inline const QString kWordpressExampleApi = QStringLiteral("https://example.com/wp-json/wp/v2/posts");

}  // namespace korvane::view
