/*
 * Implements with Qt widgets the dialogs that the window asks for through TUserDialogs. Every
 * TQtDialogs message box is built by MakeMessageBox. The file choosers run a QFileDialog modally
 * and give the first selected path, or an empty string. The base class supplies the colour
 * chooser, opening a document and the after-save message. Each dialog runs through exec, so a call
 * returns only once the user has answered.
 */
#include "app/dialogs/UserDialogs.h"

#include "app/settings/Links.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <algorithm>

namespace lumaroll {

std::unique_ptr<QMessageBox> TQtDialogs::MakeMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                                        const QString& caption, const QString& text,
                                                        QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(icon, caption, text, buttons, parent);
    // Long words of a pack wrap instead of widening the box past the screen.
    box->setTextFormat(Qt::PlainText);
    // Wide enough for its title as the window manager writes it (with the
    // program's name after it), so that the title is not cut: a spacer
    // across the box's grid (the box sets its own minimum width).
    const QString title =
        caption + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        // The spacer is the title's width plus 80, capped at 480. A 300-pixel title gives 380, and
        // a 450-pixel title gives 480.
        const int width = std::min(box->fontMetrics().horizontalAdvance(title) + 80, 480);
        // The spacer goes in a new row below all the others and spans every column. Its height is
        // 0, so it widens the box without making it taller.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

void TQtDialogs::ShowInfo(QWidget* parent, const QString& caption, const QString& text) {
    // The box is a temporary, destroyed once exec returns.
    MakeMessageBox(parent, QMessageBox::Information, caption, text, QMessageBox::Ok)->exec();
}

void TQtDialogs::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    MakeMessageBox(parent, QMessageBox::Critical, caption, text, QMessageBox::Ok)->exec();
}

bool TQtDialogs::AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                          Default answer) {
    auto box = MakeMessageBox(parent, QMessageBox::Question, caption, text,
                              QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(answer == Default::Yes ? QMessageBox::Yes : QMessageBox::No);
    // Any result other than Yes counts as No.
    return box->exec() == QMessageBox::Yes;
}

QString TQtDialogs::OpenVideoFile(QWidget* parent, const QString& filter, const QString& folder) {
    QFileDialog dialog(parent, QString(), folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // One string can carry several filters, separated by ";;" as Qt's filter strings are.
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    // A cancelled dialog, or one with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

QString TQtDialogs::SaveGifFile(QWidget* parent, const QString& offered) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("GIF Image (*.gif)"));
    // A name typed without a suffix gets "gif" appended.
    dialog.setDefaultSuffix(QStringLiteral("gif"));
    if (!offered.isEmpty()) {
        // When no name is offered, the dialog keeps its own starting choice.
        dialog.selectFile(offered);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

QString TQtDialogs::OpenPictureFile(QWidget* parent, const QString& caption,
                                    const QString& filter) {
    // Cancelling gives an empty string. The empty folder argument leaves the starting folder to
    // the dialog.
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

void TUserDialogs::OpenDocument(const QString& target) {
    // The qualified name calls the free function rather than this member, which would otherwise
    // call itself.
    lumaroll::OpenDocument(target);
}

QColor TUserDialogs::ChooseColor(QWidget* parent, const QColor& initial) {
    // Cancelling gives an invalid colour.
    return QColorDialog::getColor(initial, parent);
}

TAfterSave TUserDialogs::ShowSaved(QWidget* parent, const QString& caption, const QString& text,
                                   const QString& openGif, const QString& openFolder) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    QPushButton* gif = box.addButton(openGif, QMessageBox::ActionRole);
    QPushButton* folder = box.addButton(openFolder, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // Only the two added buttons are told apart; OK and any other way of closing give Close.
    if (box.clickedButton() == gif) {
        return TAfterSave::OpenGif;
    }
    return box.clickedButton() == folder ? TAfterSave::OpenFolder : TAfterSave::Close;
}

int TQtDialogs::RunModal(QDialog& dialog) {
    return dialog.exec();
}

} // namespace lumaroll
