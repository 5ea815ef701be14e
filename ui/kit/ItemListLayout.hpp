#pragma once

// The item list every custom layout of the kit keeps: items in the order they were added,
// owned and deleted with the layout. Subclasses say only where the items go.

#include <QLayout>
#include <vector>

namespace lanternmoss {

class ItemListLayout : public QLayout {
 public:
  explicit ItemListLayout(QWidget* parent = nullptr);
  ~ItemListLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;

 protected:
  const std::vector<QLayoutItem*>& items() const { return items_; }

 private:
  std::vector<QLayoutItem*> items_;
};

}  // namespace lanternmoss
