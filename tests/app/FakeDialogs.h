/*
 * Stands in for the window's TUserDialogs in tests and shows nothing. Each message, question,
 * offered name, folder and filter is appended to a public list or field. Each dialog returns
 * whatever answer field or hook the test set beforehand. A test therefore sets its answers first,
 * drives the window, and then reads the lists.
 */
#pragma once

#include "app/dialogs/UserDialogs.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace lumaroll::test {

// Answers the window's dialogs as a test tells it to and records what was shown.
class FakeDialogs : public TUserDialogs {
public:
    void ShowInfo(QWidget*, const QString& caption, const QString& text) override {
        infos << caption + ": " + text;
    }
    void ShowError(QWidget*, const QString& caption, const QString& text) override {
        errors << caption + ": " + text;
    }
    // The question and its default are recorded before onQuestion runs, and answerYes is read only
    // after it, so the hook can change the answer to this very question.
    bool AskYesNo(QWidget*, const QString&, const QString& text, Default answer) override {
        questions << text;
        defaults.push_back(answer);
        if (onQuestion) {
            onQuestion(text);
        }
        return answerYes;
    }
    QString OpenVideoFile(QWidget*, const QString& filter, const QString& folder) override {
        lastFilter = filter;
        openFolders << folder;
        return openAnswer;
    }
    QString SaveGifFile(QWidget*, const QString& offered) override {
        offeredNames << offered;
        return saveAnswer;
    }

    QString OpenPictureFile(QWidget*, const QString& caption, const QString& filter) override {
        pictureCaptions << caption;
        lastPictureFilter = filter;
        return pictureAnswer;
    }
    // Modal windows: the test's hook plays the user, then the window
    // closes with the hook's answer (Rejected without a hook).
    int RunModal(QDialog& dialog) override { return onModal ? onModal(dialog) : 0; }

    void OpenDocument(const QString& target) override { openedDocuments << target; }
    // Records nothing and returns colorAnswer, which is a default QColor unless the test sets one.
    QColor ChooseColor(QWidget*, const QColor&) override { return colorAnswer; }
    // The message also goes to infos, so infos.last() holds it as it would after ShowInfo; the two
    // button captions go to savedButtons.
    TAfterSave ShowSaved(QWidget*, const QString& caption, const QString& text,
                         const QString& openGif, const QString& openFolder) override {
        infos << caption + ": " + text;
        savedButtons = {openGif, openFolder};
        return afterSave;
    }

    QStringList infos;
    QStringList errors;
    QStringList questions;
    std::vector<Default> defaults; // the answer Enter gives, for each question
    QStringList offeredNames;
    QStringList openFolders;
    QString lastFilter;
    bool answerYes = true;
    QString openAnswer;
    QString saveAnswer;
    std::function<void(const QString&)> onQuestion;
    QStringList openedDocuments;
    QColor colorAnswer;
    TAfterSave afterSave = TAfterSave::Close;
    QStringList savedButtons;
    QStringList pictureCaptions;
    QString lastPictureFilter;
    QString pictureAnswer;
    std::function<int(QDialog&)> onModal;
};

} // namespace lumaroll::test
