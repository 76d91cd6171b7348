"""Texts of the elements' user-made INI form, as the chart fixture description takes them."""
import math


def ini_escape(text):
    """The settings text form's escapes (common/IniFile.cpp, escapeIniStrings)."""
    table = {' ': '\\ ', '#': '\\#', ';': '\\;', '\\': '\\\\', '[': '\\0', ']': '\\1', '=': '\\2',
             '\n': '\\n', '\r': '\\r', '\t': '\\t'}
    return ''.join(table.get(c, c) for c in text)


def extension_escape(text):
    """A key or value of a remark's extension block: '\\' takes the next byte literally."""
    return ''.join('\\' + c if c in '\\;=' else c for c in text)


def number(text):
    """A coordinate given as decimal text (or a float), as the shortest text of the same double."""
    value = float(text)
    if not math.isfinite(value):
        raise ValueError('not a finite number: %r' % text)
    return repr(value)
