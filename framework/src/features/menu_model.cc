/*
 * Keeps a menu as an ordered vector of items that callers build and query either by position or by
 * command id. Each id-based method resolves the id to the first non-separator item that carries
 * it, through GetIndexOf or Find, and then works on that item or its index. Separators can
 * therefore be reached only by index. A submenu is a new model made with the parent's delegate and
 * held by reference in its item. Menu-wide default colours and font list sit beside the items and
 * are chosen by passing -1 for the index or command id.
 */
#include "features/menu_model_internal.h"

#include <vector>

#include "include/cef_menu_model.h"

namespace {

class MenuModelImpl : public CefMenuModel {
 public:
  MenuModelImpl(CefRefPtr<CefMenuModelDelegate> delegate, bool is_sub_menu)
      : delegate_(delegate), is_sub_menu_(is_sub_menu) {}

  bool IsSubMenu() override { return is_sub_menu_; }

  bool Clear() override {
    items_.clear();
    return true;
  }

  int GetCount() override { return static_cast<int>(items_.size()); }

  bool AddSeparator() override {
    // Separators take command id -1. GetIndexOf skips separators, so they never shadow a real item
    // with id -1.
    return InsertAt(GetCount(), Item(MENUITEMTYPE_SEPARATOR, -1, CefString()));
  }
  bool AddItem(int command_id, const CefString& label) override {
    return InsertAt(GetCount(), Item(MENUITEMTYPE_COMMAND, command_id, label));
  }
  bool AddCheckItem(int command_id, const CefString& label) override {
    return InsertAt(GetCount(), Item(MENUITEMTYPE_CHECK, command_id, label));
  }
  bool AddRadioItem(int command_id,
                    const CefString& label,
                    int group_id) override {
    Item item(MENUITEMTYPE_RADIO, command_id, label);
    item.group_id = group_id;
    return InsertAt(GetCount(), item);
  }
  CefRefPtr<CefMenuModel> AddSubMenu(int command_id,
                                     const CefString& label) override {
    Item item(MENUITEMTYPE_SUBMENU, command_id, label);
    // The new submenu shares this menu's delegate and is marked as a submenu. Copying the item
    // into the vector copies the reference, so the model returned is the one stored.
    item.sub_menu = new MenuModelImpl(delegate_, true);
    InsertAt(GetCount(), item);
    return item.sub_menu;
  }

  bool InsertSeparatorAt(int index) override {
    return InsertAt(index, Item(MENUITEMTYPE_SEPARATOR, -1, CefString()));
  }
  bool InsertItemAt(int index,
                    int command_id,
                    const CefString& label) override {
    return InsertAt(index, Item(MENUITEMTYPE_COMMAND, command_id, label));
  }

  bool Remove(int command_id) override {
    // An unknown id yields -1, which RemoveAt rejects, so removing a missing command returns
    // false.
    return RemoveAt(GetIndexOf(command_id));
  }
  bool RemoveAt(int index) override {
    if (!ValidIndex(index))
      return false;
    items_.erase(items_.begin() + index);
    return true;
  }

  // Returns the first match when ids repeat, so every id-based setter and getter acts only on that
  // first item.
  int GetIndexOf(int command_id) override {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].type != MENUITEMTYPE_SEPARATOR &&
          items_[i].command_id == command_id) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  int GetCommandIdAt(int index) override {
    return ValidIndex(index) ? items_[index].command_id : -1;
  }
  CefString GetLabel(int command_id) override {
    return GetLabelAt(GetIndexOf(command_id));
  }
  CefString GetLabelAt(int index) override {
    return ValidIndex(index) ? items_[index].label : CefString();
  }
  bool SetLabel(int command_id, const CefString& label) override {
    Item* item = Find(command_id);
    if (!item)
      return false;
    item->label = label;
    return true;
  }
  MenuItemType GetType(int command_id) override {
    return GetTypeAt(GetIndexOf(command_id));
  }
  MenuItemType GetTypeAt(int index) override {
    return ValidIndex(index) ? items_[index].type : MENUITEMTYPE_NONE;
  }
  CefRefPtr<CefMenuModel> GetSubMenu(int command_id) override {
    Item* item = Find(command_id);
    return item ? item->sub_menu : nullptr;
  }

  CefRefPtr<CefMenuModel> GetSubMenuAt(int index) override {
    return ValidIndex(index) ? items_[index].sub_menu : nullptr;
  }

  bool SetAccelerator(int command_id,
                      int key_code,
                      bool shift_pressed,
                      bool ctrl_pressed,
                      bool alt_pressed) override {
    return SetAcceleratorAt(GetIndexOf(command_id), key_code, shift_pressed,
                            ctrl_pressed, alt_pressed);
  }
  bool SetAcceleratorAt(int index,
                        int key_code,
                        bool shift_pressed,
                        bool ctrl_pressed,
                        bool alt_pressed) override {
    if (!ValidIndex(index))
      return false;
    Accelerator& accelerator = items_[index].accelerator;
    accelerator.key_code = key_code;
    accelerator.shift = shift_pressed;
    accelerator.ctrl = ctrl_pressed;
    accelerator.alt = alt_pressed;
    return true;
  }
  bool RemoveAccelerator(int command_id) override {
    Item* item = Find(command_id);
    // A key code of 0 means no accelerator is set, so removing one that was never set returns
    // false.
    if (!item || item->accelerator.key_code == 0)
      return false;
    item->accelerator = Accelerator();
    return true;
  }
  bool GetAccelerator(int command_id,
                      int& key_code,
                      bool& shift_pressed,
                      bool& ctrl_pressed,
                      bool& alt_pressed) override {
    Item* item = Find(command_id);
    if (!item || item->accelerator.key_code == 0)
      return false;
    key_code = item->accelerator.key_code;
    shift_pressed = item->accelerator.shift;
    ctrl_pressed = item->accelerator.ctrl;
    alt_pressed = item->accelerator.alt;
    return true;
  }

  bool SetColor(int command_id,
                cef_menu_color_type_t color_type,
                cef_color_t color) override {
    // -1 selects the menu-wide default and is not looked up as an id. Any other unknown id becomes
    // -1 from GetIndexOf, so as written it also lands on the default.
    return SetColorAt(command_id == -1 ? -1 : GetIndexOf(command_id),
                      color_type, color);
  }
  bool SetColorAt(int index,
                  cef_menu_color_type_t color_type,
                  cef_color_t color) override {
    // Rejects colour types outside the per-item and default arrays, which both have
    // CEF_MENU_COLOR_COUNT entries.
    if (color_type < 0 || color_type >= CEF_MENU_COLOR_COUNT)
      return false;
    if (index == -1) {
      default_colors_[color_type] = color;
      return true;
    }
    if (!ValidIndex(index))
      return false;
    items_[index].colors[color_type] = color;
    return true;
  }
  bool GetColor(int command_id,
                cef_menu_color_type_t color_type,
                cef_color_t& color) override {
    return GetColorAt(command_id == -1 ? -1 : GetIndexOf(command_id),
                      color_type, color);
  }
  bool GetColorAt(int index,
                  cef_menu_color_type_t color_type,
                  cef_color_t& color) override {
    if (color_type < 0 || color_type >= CEF_MENU_COLOR_COUNT)
      return false;
    if (index == -1) {
      color = default_colors_[color_type];
      return true;
    }
    if (!ValidIndex(index))
      return false;
    // An item without a colour of its own shows the menu's.
    color = items_[index].colors[color_type] ? items_[index].colors[color_type]
                                             : default_colors_[color_type];
    return true;
  }
  bool SetFontList(int command_id, const CefString& font_list) override {
    return SetFontListAt(command_id == -1 ? -1 : GetIndexOf(command_id),
                         font_list);
  }
  bool SetFontListAt(int index, const CefString& font_list) override {
    if (index == -1) {
      default_font_list_ = font_list;
      return true;
    }
    if (!ValidIndex(index))
      return false;
    items_[index].font_list = font_list;
    return true;
  }

  // Not an override. It is reached only through MenuModelDelegateOf.
  CefRefPtr<CefMenuModelDelegate> delegate() const { return delegate_; }

  bool IsVisible(int command_id) override {
    Item* item = Find(command_id);
    return item && item->visible;
  }
  bool SetVisible(int command_id, bool visible) override {
    Item* item = Find(command_id);
    if (!item)
      return false;
    item->visible = visible;
    return true;
  }
  bool IsEnabled(int command_id) override {
    Item* item = Find(command_id);
    return item && item->enabled;
  }
  bool SetEnabled(int command_id, bool enabled) override {
    Item* item = Find(command_id);
    if (!item)
      return false;
    item->enabled = enabled;
    return true;
  }
  bool IsChecked(int command_id) override {
    Item* item = Find(command_id);
    return item && item->checked;
  }
  bool SetChecked(int command_id, bool checked) override {
    Item* item = Find(command_id);
    if (!item || (item->type != MENUITEMTYPE_CHECK &&
                  item->type != MENUITEMTYPE_RADIO)) {
      return false;
    }
    // Checking a radio item unchecks every radio item in this menu with the same group id, the
    // item itself included, before setting it. Unchecking touches nothing else, and radio items in
    // submenus are not affected.
    if (checked && item->type == MENUITEMTYPE_RADIO) {
      for (Item& other : items_) {
        if (other.type == MENUITEMTYPE_RADIO &&
            other.group_id == item->group_id) {
          other.checked = false;
        }
      }
    }
    item->checked = checked;
    return true;
  }

 private:
  struct Accelerator {
    int key_code = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
  };

  // Each field apart from type, command id and label starts at its default. A colour of 0 in
  // colors means the item uses the menu's.
  struct Item {
    Item(MenuItemType type, int command_id, const CefString& label)
        : type(type), command_id(command_id), label(label) {}
    MenuItemType type;
    int command_id;
    CefString label;
    int group_id = -1;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    CefRefPtr<CefMenuModel> sub_menu;
    Accelerator accelerator;
    cef_color_t colors[CEF_MENU_COLOR_COUNT] = {};
    CefString font_list;
  };

  bool ValidIndex(int index) const {
    return index >= 0 && index < static_cast<int>(items_.size());
  }

  // Accepts an index equal to the current count, which appends. That is why the Add methods, which
  // pass GetCount(), always succeed.
  bool InsertAt(int index, const Item& item) {
    if (index < 0 || index > static_cast<int>(items_.size()))
      return false;
    items_.insert(items_.begin() + index, item);
    return true;
  }

  Item* Find(int command_id) {
    const int index = GetIndexOf(command_id);
    return index >= 0 ? &items_[index] : nullptr;
  }

  CefRefPtr<CefMenuModelDelegate> delegate_;
  const bool is_sub_menu_;
  std::vector<Item> items_;
  cef_color_t default_colors_[CEF_MENU_COLOR_COUNT] = {};
  CefString default_font_list_;

  // CEF's reference counting, so the model lives as long as any CefRefPtr to it, including the
  // ones parent items hold for submenus.
  IMPLEMENT_REFCOUNTING(MenuModelImpl);
};

}  // namespace

// static
CefRefPtr<CefMenuModel> CefMenuModel::CreateMenuModel(
    CefRefPtr<CefMenuModelDelegate> delegate) {
  // Top-level menus start with is_sub_menu false; only AddSubMenu makes models with true.
  return new MenuModelImpl(delegate, false);
}

namespace features {

CefRefPtr<CefMenuModelDelegate> MenuModelDelegateOf(
    CefRefPtr<CefMenuModel> model) {
  // Models built by any other CefMenuModel implementation fail the cast and yield a null delegate.
  MenuModelImpl* impl = dynamic_cast<MenuModelImpl*>(model.get());
  return impl ? impl->delegate() : nullptr;
}

}  // namespace features
