// The settings dialog's pictures and proportions: what the configuration
// module gives scripts and what the dialog's builders draw with.
#pragma once

namespace startup::settings::art {

// set_pictures in config_binding.cpp turns these constant names into the Lua keys, so renaming one
// here also renames what scripts read. Some pictures serve twice: LITTLE_TITLE_WORD1 has the path
// of PAGE_SELECTED_WORD1, and LITTLE_TITLE_WORD3 that of PAGE_SELECTED_WORD2.
inline constexpr const char* BACKGROUND_IMAGE = "image/设置界面/设置弹出框底-右.png";
inline constexpr const char* CLOSE_BUTTON_IMAGE1 = "image/设置界面/关闭按钮1.png";
inline constexpr const char* CLOSE_BUTTON_IMAGE2 = "image/设置界面/关闭按钮2.png";
inline constexpr const char* PAGE_SELECTED_IMAGE = "image/设置界面/左侧按钮2.png";
inline constexpr const char* PAGE_NO_SELECTED_IMAGE = "";
inline constexpr const char* PAGE_SELECTED_BACKGROUND_IMAGE = "image/设置界面/左侧底.png";
inline constexpr const char* PAGE_SELECTED_WORD1 = "image/设置界面/字-基础设置1.png";
inline constexpr const char* PAGE_NO_SELECTED_WORD1 = "image/设置界面/字-基础设置2.png";
inline constexpr const char* PAGE_SELECTED_WORD2 = "image/设置界面/字-音效设置1.png";
inline constexpr const char* PAGE_NO_SELECTED_WORD2 = "image/设置界面/字-音效设置2.png";
inline constexpr const char* LITTLE_TITLE = "image/设置界面/小标.png";
inline constexpr const char* LITTLE_TITLE_WORD1 = "image/设置界面/字-基础设置1.png";
inline constexpr const char* LITTLE_TITLE_WORD2 = "image/设置界面/字-功能设置.png";
inline constexpr const char* LITTLE_TITLE_WORD3 = "image/设置界面/字-音效设置1.png";
inline constexpr const char* BUTTON_SELECTED_IMAGE = "image/设置界面/内容按钮2.png";
inline constexpr const char* BUTTON_NO_SELECTED_IMAGE = "image/设置界面/内容按钮1.png";
inline constexpr const char* PROGRESS_BACKGROUND_IMAGE = "image/设置界面/进度条2.png";
inline constexpr const char* PROGRESS_IMAGE = "image/设置界面/进度条1.png";
inline constexpr const char* PROGRESS_SLIDER_IMAGE = "image/设置界面/滑块1.png";
inline constexpr const char* COMMON_BUTTON_IMAGE = "image/设置界面/通用按钮.png";
inline constexpr const char* COMMON_BUTTON_HOVER_IMAGE = "image/设置界面/通用按钮2.png";
inline constexpr const char* RED_DOT_IMAGE = "image/设置界面/红点.png";

struct Size {
  double width;
  double height;
};

inline constexpr Size PAGE_BUTTON_SIZE{231, 94};
// The offsets are shares of the button's own sides, not pixels: 12 of 231 is about 0.052 across,
// and 12 of 94 about 0.128 down.
inline constexpr Size PAGE_BUTTON_OFFSET_PERCENT{12.0 / 231, 12.0 / 94};
inline constexpr Size BUTTON_SIZE{150, 50};
// 10 of 150 is about 0.067 across and 10 of 50 is 0.2 down; detail::button uses both for its
// border and the second to shift its label.
inline constexpr Size BUTTON_OFFSET_PERCENT{10.0 / 150, 10.0 / 50};
inline constexpr Size COMMON_BUTTON_SIZE{140, 62};
inline constexpr Size COMMON_BUTTON_OFFSET{12.0 / 140, 12.0 / 62};

// A row's label picture and the proportions it is drawn at.
struct Word {
  const char* path;
  double width;
  double height;
};

// The widths allow 27 for each character in the picture at a height of 36: four characters give
// 108, five give 135 and three give 81.
inline constexpr Word ITEM_WROD1{"image/设置界面/字-粒子质量.png", 108, 36};
inline constexpr Word ITEM_WROD2{"image/设置界面/字-自动合成.png", 108, 36};
inline constexpr Word ITEM_WROD3{"image/设置界面/字-锁定恢复.png", 108, 36};
inline constexpr Word ITEM_WROD4{"image/设置界面/字-游戏音乐.png", 108, 36};
inline constexpr Word ITEM_WROD5{"image/设置界面/字-游戏音效.png", 108, 36};
inline constexpr Word ITEM_WORD6{"image/设置界面/字-垂直同步.png", 108, 36};
inline constexpr Word ITEM_WORD7{"image/设置界面/字-高帧率模式.png", 135, 36};
inline constexpr Word ITEM_WORD8{"image/设置界面/字-分辨率.png", 81, 36};
inline constexpr Word ITEM_WORD9{"image/设置界面/字-刘海高度.png", 108, 36};

// The desktop window sizes, in the order the dialog offers them.
struct WindowSize {
  const char* text;
  int width;
  int height;
};

// The order and the count both matter: on_resolution_adjustment cuts its bar into as many slices
// as there are entries and takes slice 1 as the first entry.
inline constexpr WindowSize RESOLUTIONS[] = {
    {"1920 x 1080", 1920, 1080}, {"1600 x 900", 1600, 900}, {"1366 x 768", 1366, 768}, {"1280 x 720", 1280, 720}};

}  // namespace startup::settings::art
