#ifndef CEF_INCLUDE_INTERNAL_CEF_TYPES_VIEWS_H_
#define CEF_INCLUDE_INTERNAL_CEF_TYPES_VIEWS_H_

// Value types of the Views toolkit and of the menus it shows.

// What a button looks like at the moment; the framework moves between these
// from mouse, keyboard and SetState.
typedef enum {
  CEF_BUTTON_STATE_NORMAL = 0,
  CEF_BUTTON_STATE_HOVERED,
  CEF_BUTTON_STATE_PRESSED,
  CEF_BUTTON_STATE_DISABLED,
  CEF_BUTTON_STATE_COUNT,
} cef_button_state_t;

typedef enum {
  CEF_HORIZONTAL_ALIGNMENT_LEFT = 0,
  CEF_HORIZONTAL_ALIGNMENT_CENTER,
  CEF_HORIZONTAL_ALIGNMENT_RIGHT,
} cef_horizontal_alignment_t;

// Which corner of a menu sits at the point it is shown at.
typedef enum {
  CEF_MENU_ANCHOR_TOPLEFT = 0,
  CEF_MENU_ANCHOR_TOPRIGHT,
  CEF_MENU_ANCHOR_BOTTOMCENTER,
} cef_menu_anchor_position_t;

// The colours a menu model can carry for its items.
typedef enum {
  CEF_MENU_COLOR_TEXT = 0,
  CEF_MENU_COLOR_TEXT_HOVERED,
  CEF_MENU_COLOR_TEXT_ACCELERATOR,
  CEF_MENU_COLOR_TEXT_ACCELERATOR_HOVERED,
  CEF_MENU_COLOR_BACKGROUND,
  CEF_MENU_COLOR_BACKGROUND_HOVERED,
  CEF_MENU_COLOR_COUNT,
} cef_menu_color_type_t;

// Placement of the children of a box layout along its orientation.
typedef enum {
  CEF_MAIN_AXIS_ALIGNMENT_START = 0,
  CEF_MAIN_AXIS_ALIGNMENT_CENTER,
  CEF_MAIN_AXIS_ALIGNMENT_END,
} cef_main_axis_alignment_t;

// Placement of the children of a box layout across its orientation.
typedef enum {
  CEF_CROSS_AXIS_ALIGNMENT_STRETCH = 0,
  CEF_CROSS_AXIS_ALIGNMENT_START,
  CEF_CROSS_AXIS_ALIGNMENT_CENTER,
  CEF_CROSS_AXIS_ALIGNMENT_END,
} cef_cross_axis_alignment_t;

typedef enum {
  CEF_SHOW_STATE_NORMAL = 1,
  CEF_SHOW_STATE_MINIMIZED,
  CEF_SHOW_STATE_MAXIMIZED,
  CEF_SHOW_STATE_FULLSCREEN,
} cef_show_state_t;

#endif  // CEF_INCLUDE_INTERNAL_CEF_TYPES_VIEWS_H_
