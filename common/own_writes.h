#pragma once
// A host reports a panel's own GUI-pin writes back to its guiPinChanged
// before the write returns. A handler that writes pins runs inside an
// OwnWrites::Scope, and the reports its writes cause find the guard active
// and are dropped, instead of recursing.
//
//   void GuiModule::guiPinChanged(GuiPinHandle* pin) {
//     if (own_writes_.active()) return;
//     const OwnWrites::Scope writing(own_writes_);
//     ...
//   }

class OwnWrites {
 public:
  bool active() const { return depth_ != 0; }

  class Scope {
   public:
    explicit Scope(OwnWrites& guard) : guard_(guard) { ++guard_.depth_; }
    ~Scope() { --guard_.depth_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    OwnWrites& guard_;
  };

 private:
  int depth_ = 0;
};
