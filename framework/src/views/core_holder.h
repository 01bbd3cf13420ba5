// The link from a public view object to its core.

#ifndef KOVREL_FRAMEWORK_VIEWS_CORE_HOLDER_H_
#define KOVREL_FRAMEWORK_VIEWS_CORE_HOLDER_H_

namespace views {

class ViewCore;

class CoreHolder {
 public:
  virtual ViewCore* core() = 0;

 protected:
  virtual ~CoreHolder() {}
};

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_CORE_HOLDER_H_
