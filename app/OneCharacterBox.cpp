#include "app/OneCharacterBox.h"

#include "common/TextCodec.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <algorithm>

namespace {

class OneCharacterFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* edit = static_cast<QLineEdit*>(watched);
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString typed = key->text();
            const bool character = !typed.isEmpty() && typed.at(0).unicode() >= 0x20 &&
                                   typed.at(0).unicode() != 0x7F &&
                                   !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            // A full box: the typed character replaces its content, but for a
            // combining mark, which joins the character there.
            if (character && !edit->hasSelectedText() && CharacterCount(edit->text()) >= 1 &&
                CharacterCount(edit->text() + typed) > 1)
                edit->selectAll();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int CharacterCount(const QString& text) {
    return int(tg::UserCharacters(text).size());
}

void KeepOneCharacter(QLineEdit* edit) {
    edit->setMaxLength(32767);
    edit->installEventFilter(new OneCharacterFilter(edit));
    // Pasted or dropped text beyond one character leaves the first
    // character of what came in.
    edit->setProperty("HeldText", edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit] { edit->setProperty("HeldText", edit->text()); });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (CharacterCount(text) <= 1)
            return;
        // textEdited comes before textChanged: the property holds the text
        // before the edit.
        // What came in is what stands between the text's common start and
        // common end with it, also where it replaced a selection.
        const QString before = edit->property("HeldText").toString();
        const qsizetype most = std::min(before.size(), text.size());
        qsizetype start = 0;
        while (start < most && before[start] == text[start])
            ++start;
        qsizetype end = 0;
        while (end < most - start && before[before.size() - 1 - end] == text[text.size() - 1 - end])
            ++end;
        const QString inserted = text.mid(start, text.size() - start - end);
        edit->setText(tg::FirstUserCharacter(inserted.isEmpty() ? text : inserted));
    });
}
