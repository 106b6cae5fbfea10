/*
 * Holds the built-in icon data as two constant arrays and hands them out as read-only spans.
 * open_icons walks the named ids first and the fixed ones after them, turning each entry into a
 * Lua list of file names in one table keyed by id. An id present in both arrays would therefore
 * end with its fixed files. Changes that scripts make to that Lua table do not reach these arrays.
 */
#include "controls/icons/icon_table.hpp"

#include <array>

namespace controls::icons {

namespace {

// The base is part of a file name, not a display text, so changing it needs matching images: `pen`
// with base 笔 gives 笔-主.png and 笔-辅.png. Ids may share a base, as `sound` and `sounds` do, but a
// repeated id replaces the earlier one in the Lua table. The size is exact: a further entry needs
// it raised to compile, while too large a size adds empty entries.
constexpr std::array<Named, 138> kNamed = {{
    {"pen", "笔"}, {"edit", "编辑"}, {"trigger", "触发"},
    {"maximize", "窗口模式"}, {"vertical", "垂直"}, {"vertical_center", "垂直居中"},
    {"folder_open", "打开的文件夹"}, {"code", "代码"}, {"unit", "单位"},
    {"items", "道具"}, {"terrain", "地形"}, {"align_bottom", "底部对齐"},
    {"point_light", "点光源"}, {"align_top", "顶部对齐"}, {"animation", "动画"},
    {"copy", "复制"}, {"height", "高度"}, {"close", "关闭"},
    {"folder_close", "关闭的文件夹"}, {"skill", "技能"}, {"unlock", "解锁"},
    {"camera", "镜头"}, {"width", "宽度"}, {"variable", "变量"},
    {"lightness", "亮度"}, {"lightning", "闪电"}, {"setting", "设置"},
    {"horizontal", "水平"}, {"lock", "锁定"}, {"add", "添加"},
    {"image", "图片"}, {"text_vertical_center", "文字垂直居中"}, {"text_align_bottom", "文字底部对齐"},
    {"text_align_top", "文字顶部对齐"}, {"text_horizontal_center", "文字居中对齐"}, {"text_align_right", "文字右对齐"},
    {"text_align_left", "文字左对齐"}, {"library", "依赖库"}, {"user", "用户"},
    {"moon", "月亮"}, {"decoration", "装饰"}, {"resource", "资源库"},
    {"minimize", "最小化"}, {"buff", "Buff"}, {"sound", "声音"},
    {"sounds", "声音"}, {"model", "模型"}, {"arrow_up", "向上小三角"},
    {"arrow_down", "向下小三角"}, {"arrow_down_wide", "向下小三角2"}, {"draw_point", "画点"},
    {"draw_line", "画线"}, {"draw_rect", "画矩形"}, {"draw_circle", "画圆形"},
    {"reset_camera", "重置视角"}, {"drag", "选择"}, {"snapshot", "快照"},
    {"move", "移动"}, {"rotate", "顺时针旋转"}, {"scale", "缩放"},
    {"crack", "裂隙"}, {"collision", "碰撞"}, {"collision_block_all", "全部阻挡"},
    {"collision_unwalkable", "不可行走"}, {"collision_pass", "强制通行"}, {"sight", "视野"},
    {"water", "水"}, {"path", "台阶"}, {"upload", "发布"},
    {"warning", "警告"}, {"confirm", "确定"}, {"cancel", "取消"},
    {"art_materials", "美术素材"}, {"change_clothes", "换装"}, {"materials", "材质"},
    {"anim", "动作"}, {"atmosphere", "氛围"}, {"tiles", "瓦片"},
    {"textures", "纹理"}, {"module", "模块"}, {"ai", "AI"},
    {"value", "数值"}, {"search", "搜索"}, {"style", "样式"},
    {"physics", "物理"}, {"light", "光源"}, {"invisible", "不可见"},
    {"drop_down", "汉堡图标"}, {"particle", "粒子"}, {"left_fold", "向左折叠"},
    {"right_unfold", "向右展开"}, {"delete", "删除"}, {"bone", "骨骼"},
    {"map", "地图"}, {"grass", "草丛"}, {"success", "保存成功"},
    {"reset", "重置"}, {"texture_brush", "笔刷"}, {"drag_icon", "拖动把手"},
    {"function", "函数"}, {"validator", "验证器"}, {"clear", "清空"},
    {"muti_brush", "组合笔刷"}, {"tile_color", "瓦片颜色"}, {"cloud_shadow_color", "阴影笔刷"},
    {"cloud_fog_color", "迷雾笔刷"}, {"cloud_shadow", "云阴影"}, {"water_blend", "水体纹理"},
    {"play", "播放"}, {"stop", "暂停"}, {"group", "组合"},
    {"erase", "橡皮擦"}, {"lock_1", "锁"}, {"trigger_variable", "变量-触发器"},
    {"trigger_boolean", "布尔值-触发器"}, {"trigger_unit", "单位-触发器"}, {"trigger_point", "点-触发器"},
    {"trigger_camera", "镜头-触发器"}, {"trigger_type", "类型-触发器"}, {"trigger_sound", "声音-触发器"},
    {"trigger_integer", "整数"}, {"trigger_string", "字符串-触发器"}, {"trigger_player", "玩家-触发器"},
    {"trigger_unit_list", "单位组-触发器"}, {"trigger_number", "浮点数-触发器"}, {"trigger_routine", "弹道-触发器"},
    {"trigger_event", "事件"}, {"trigger_add_variable", "添加变量"}, {"trigger_add_type", "添加表类型"},
    {"trigger_add_trigger", "添加触发器"}, {"trigger_add_folder", "添加文件夹"}, {"trigger_condition", "条件"},
    {"save", "保存"}, {"save_as", "另存为"}, {"import", "导入"},
    {"panel", "面板"}, {"preset", "预设"}, {"random", "随机"},
}};

// These names are complete, so no layer suffix is added. `selected` is the one entry with two
// files; its secondary, AI-主.png, is also the primary of `unselected` and of the named id `ai`, so
// a new image there changes all three.
constexpr std::array<Fixed, 8> kFixed = {{
    {"check", "check.png", ""},
    {"arrow_right", "arrow_right.png", ""},
    {"arrow_left", "arrow_left.png", ""},
    {"unselected", "AI-主.png", ""},
    {"selected", "check.png", "AI-主.png"},
    {"drag_panel", "工具栏拖动条.png", ""},
    {"triditional_arrow_right", "triditional_arrow_right.png", ""},
    {"triditional_arrow_down", "triditional_arrow_down.png", ""},
}};

}  // namespace

// The arrays have static storage, so both spans stay valid for the whole run.
std::span<const Named> named_ids() { return kNamed; }
std::span<const Fixed> fixed_ids() { return kFixed; }

}  // namespace controls::icons
