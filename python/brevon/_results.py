"""The results of a run as Python objects: the JSON lines of --json with attribute access and numpy arrays."""
import copy
import html
import json
import numbers

import numpy as np


def _is_number(value):
    return isinstance(value, numbers.Real) and not isinstance(value, bool)


def _converted(value):
    """A JSON value as the results show it.

    An object is a Record; a list of objects a Table; a list of numbers (null
    among them is nan) a float array, or an integer one when all are whole
    numbers; a list of true and false a bool array; other lists stay lists.
    """
    if isinstance(value, dict):
        return Record(value)
    if not isinstance(value, list) or not value:
        return value
    if all(isinstance(item, dict) for item in value):
        return Table(value)
    if all(isinstance(item, bool) for item in value):
        return np.array(value, dtype=bool)
    if all(_is_number(item) or item is None for item in value) and any(_is_number(item) for item in value):
        if all(isinstance(item, numbers.Integral) for item in value):
            return np.array(value, dtype=np.int64)
        return np.array([np.nan if item is None else item for item in value], dtype=float)
    return value


class Record:
    """A JSON object with attribute access: record.omega_e_cm, or record["omega_e_cm"]."""

    def __init__(self, data):
        self._data = data

    def __getattr__(self, name):
        if name.startswith("_"):  # no key does; and copies look for their own attributes before they have them
            raise AttributeError(name)
        try:
            value = self._data[name]
        except KeyError:
            raise AttributeError(f"no {name!r} here; the keys are {', '.join(self._data)}") from None
        return _converted(value)

    def __getitem__(self, key):
        return _converted(self._data[key])

    def __contains__(self, key):
        return key in self._data

    def __iter__(self):
        return iter(self._data)

    def __len__(self):
        return len(self._data)

    def keys(self):
        return self._data.keys()

    def __dir__(self):
        return list(self._data) + [name for name in type(self).__dict__ if not name.startswith("_")]

    def to_dict(self):
        """The object as the JSON line has it: plain dicts, lists, numbers (a copy)."""
        return copy.deepcopy(self._data)

    def __eq__(self, other):
        return isinstance(other, Record) and self._data == other._data

    def __repr__(self):
        return f"{type(self).__name__}({json.dumps(self._data)[:200]})"


class Table:
    """A JSON list of objects: rows by index, columns by name (table.energy_cm is an array)."""

    def __init__(self, rows):
        self._rows = rows

    def __len__(self):
        return len(self._rows)

    def __getitem__(self, index):
        if isinstance(index, str):
            return self.column(index)
        if isinstance(index, slice):
            return Table(self._rows[index])
        return Record(self._rows[index])

    def __iter__(self):
        return (Record(row) for row in self._rows)

    def column(self, name):
        values = [row.get(name) for row in self._rows]
        if not any(name in row for row in self._rows):
            raise KeyError(name)
        converted = _converted(values)
        return converted if isinstance(converted, np.ndarray) else [_converted(value) for value in values]

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        try:
            return self.column(name)
        except KeyError:
            raise AttributeError(f"no column {name!r}; the columns are {', '.join(self.columns)}") from None

    @property
    def columns(self):
        names = {}
        for row in self._rows:
            names.update(dict.fromkeys(row))
        return list(names)

    def __dir__(self):
        return self.columns + ["column", "columns", "to_list"]

    def to_list(self):
        return copy.deepcopy(self._rows)

    def __repr__(self):
        return f"Table({len(self._rows)} rows: {', '.join(self.columns)})"


def _frame(page):
    """The page in a frame of its own: its style sheet shapes it and nothing of the notebook around."""
    return ('<iframe style="width: 100%; height: 60rem; border: 1px solid #d8d8d8" '
            'onload="this.style.height = (this.contentDocument.body.scrollHeight + 40) + \'px\'" '
            f'srcdoc="{html.escape(page, quote=True)}"></iframe>')


class Result(Record):
    """One finished case: the fields of its JSON line (brevon.1 lists them), with attribute access.

    result.constants.omega_e_cm.value, result.coefficients (a numpy array),
    result.levels.energy_cm (a column), result.warnings (sentences).
    to_dict() is the JSON line's object, key for key and double for double.
    In a notebook it shows itself as the --html page's section for the case.
    """

    def __init__(self, analysed_case, run):
        super().__init__(json.loads(analysed_case.json_line) if analysed_case else {})
        self._analysed = analysed_case
        self._run = run

    def __getattr__(self, name):
        if not name.startswith("_") and self._analysed is None:
            raise AttributeError(f"the case has no {name!r}: the run ended before it was complete ({self.error})")
        return super().__getattr__(name)

    @property
    def run(self):
        """The run the case is part of (its report, standard error, exit status)."""
        return self._run

    @property
    def error(self):
        """None for a finished case; else the run's error, which ended it first ("F6501: ...")."""
        return None if self._analysed is not None else self._run.error

    def page(self):
        """The --html page with this case's section alone (the run's page when the case did not finish)."""
        return self._analysed.page() if self._analysed is not None else self._run.page()

    def _repr_html_(self):
        return _frame(self.page())

    def __repr__(self):
        if self._analysed is None:
            return f"<brevon.Result not finished: {self.error}>"
        title = self._data.get("title", "").rstrip()
        return f"<brevon.Result case {self._data.get('case')}: {title!r}>"


class ScanResult(Record):
    """One scan as brevon-scan analyses it: the members of its JSON line (scan, fit, curve, recommended,
    warnings; brevon-scan.1 lists them) with attribute access.

    result.recommended.omega_e_cm.value, result.curve.levels.energy_cm (a column), result.fit (the window's
    case line of brevon --json). to_dict() is the JSON line's object and json_line its text, byte for byte
    what brevon-scan --json writes; summary is its block on standard output. In a notebook it shows itself
    as the --html page's section for the scan.
    """

    def __init__(self, analysed_scan):
        super().__init__(json.loads(analysed_scan.json_line))
        self._analysed = analysed_scan

    @property
    def json_line(self):
        """The line brevon-scan --json writes for the scan."""
        return self._analysed.json_line

    @property
    def summary(self):
        """The scan's block of brevon-scan's standard output."""
        return self._analysed.summary

    def page(self):
        """The --html page with this scan's section alone."""
        return self._analysed.page()

    def _repr_html_(self):
        return _frame(self.page())

    def __repr__(self):
        scan = self._data["scan"]
        return f"<brevon.ScanResult {scan['file']!r}: {scan['molecule']}, {scan['npts']} points>"


class RunResult:
    """What the command gives for a deck, and its analysed cases.

    report, numerov and standard_error are bytes (numerov.inp's as the run
    leaves it; empty when no case got that far), exit_status the command's;
    cases the finished cases as Results; run the JSON run line (status,
    exit_status, cases_completed, error); error its error sentence or None.
    """

    def __init__(self, legacy_run):
        self._legacy = legacy_run
        self.report = legacy_run.report
        self.numerov = legacy_run.numerov
        self.standard_error = legacy_run.standard_error
        self.exit_status = legacy_run.exit_status
        self.cases = [Result(case, self) for case in legacy_run.cases]
        self._run_line = json.loads(legacy_run.run_line)
        self.run = Record(self._run_line["run"])

    @property
    def error(self):
        return self.run["error"]

    def json_lines(self):
        """The objects of the lines --json writes for the run: one per finished case, then the run line."""
        return [case.to_dict() for case in self.cases] + [copy.deepcopy(self._run_line)]

    def page(self):
        """The page --html writes for this run."""
        return self._legacy.page()

    def _repr_html_(self):
        return _frame(self.page())

    def __repr__(self):
        return (f"<brevon.RunResult exit status {self.exit_status}, {len(self.cases)} case"
                f"{'' if len(self.cases) == 1 else 's'} finished{', ' + self.error if self.error else ''}>")
