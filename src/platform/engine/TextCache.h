#pragma once

#include <QHash>
#include <QString>

#include <list>
#include <optional>

// Values kept by a text, at most `capacity` of them: a new one takes the
// place of the one used least recently.
template <typename T>
class TextCache {
public:
    explicit TextCache(std::size_t capacity) : capacity_(capacity) {}

    // The value kept for the text, now the most recently used; null when none is.
    T* Find(const QString& text)
    {
        const auto found = byText_.constFind(text);
        if (found == byText_.constEnd())
            return nullptr;
        entries_.splice(entries_.begin(), entries_, *found);
        return &entries_.front().Value;
    }

    // Takes the value out; it comes back with Keep.
    std::optional<T> Take(const QString& text)
    {
        const auto found = byText_.constFind(text);
        if (found == byText_.constEnd())
            return std::nullopt;
        std::optional<T> value(std::move((*found)->Value));
        entries_.erase(*found);
        byText_.erase(found);
        return value;
    }

    // Keeps the value unless one is kept for the text already; the kept one.
    T& Keep(const QString& text, T value)
    {
        if (T* kept = Find(text))
            return *kept;
        entries_.push_front({text, std::move(value)});
        byText_.insert(text, entries_.begin());
        if (entries_.size() > capacity_) {
            byText_.remove(entries_.back().Text);
            entries_.pop_back();
        }
        return entries_.front().Value;
    }

    void Clear()
    {
        byText_.clear();
        entries_.clear();
    }

    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        QString Text;
        T Value;
    };

    std::size_t capacity_;
    std::list<Entry> entries_;  // the most recently used first
    QHash<QString, typename std::list<Entry>::iterator> byText_;
};
