#include "reader/widgets/cp437_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

#include "reader/widgets/display_text.h"

namespace tavro {
namespace {

class Cp437Validator : public QValidator {
 public:
  Cp437Validator(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

  State validate(QString& input, int& position) const override {
    const QString shown = Cp437Display(Cp437Bytes(input)).left(limit_);
    if (shown != input) {
      // The cursor stays behind what was typed before it.
      position =
          std::min<int>(static_cast<int>(shown.size()),
                        static_cast<int>(Cp437Display(Cp437Bytes(input.left(position))).size()));
      input = shown;
    }
    return Acceptable;
  }

 private:
  int limit_;
};

}  // namespace

void SetCp437Text(QLineEdit* edit, const QString& text) {
  edit->setText(Cp437Display(Cp437Bytes(text)).left(edit->maxLength()));
}

void LimitToCp437(QLineEdit* edit, int limit) {
  // Every CP437 character is one UTF-16 unit, so the field's own limit
  // counts bytes once the validator has replaced what has no byte.
  edit->setMaxLength(limit);
  edit->setValidator(new Cp437Validator(limit, edit));
}

void LimitToCp437(QComboBox* box, int limit) {
  box->lineEdit()->setMaxLength(limit);
  box->setValidator(new Cp437Validator(limit, box));
}

}  // namespace tavro
