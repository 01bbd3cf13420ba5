#include "include/cef_menu_model.h"

#include <vector>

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
    return RemoveAt(GetIndexOf(command_id));
  }
  bool RemoveAt(int index) override {
    if (!ValidIndex(index))
      return false;
    items_.erase(items_.begin() + index);
    return true;
  }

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
  };

  bool ValidIndex(int index) const {
    return index >= 0 && index < static_cast<int>(items_.size());
  }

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

  IMPLEMENT_REFCOUNTING(MenuModelImpl);
};

}  // namespace

// static
CefRefPtr<CefMenuModel> CefMenuModel::CreateMenuModel(
    CefRefPtr<CefMenuModelDelegate> delegate) {
  return new MenuModelImpl(delegate, false);
}
