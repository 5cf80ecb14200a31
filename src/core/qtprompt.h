/*
 * Declares the Qt widget implementation of PromptService: message boxes, plain and password text
 * input, printing of images and page lists with a PDF fallback, today's date, and an immediate
 * program exit that never returns.
 */
#pragma once
#include "core/prompt.h"

namespace qv {

class QtPromptService : public PromptService {
public:
    int message(const QString& text, int flags, const std::optional<QString>& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    std::optional<QString> inputSecret(const QString& prompt, const QString& title) override;
    bool printImage(const QImage& image, const QString& jobName) override;
    bool printImageLandscape(const QImage& image, const QString& jobName) override;
    bool printPages(const QVector<QImage>& pages, const QString& jobName) override;
    QDate today() override;
    [[noreturn]] void endProgram(int code = 0) override;
};

}  // namespace qv
