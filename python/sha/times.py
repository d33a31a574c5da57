"""Times as the library keeps them, HHMMSS integers of the session's
day, and as pandas and matplotlib want them.

A capture holds no date, so the day is the caller's: ``date`` is
anything pandas.Timestamp takes ("2027-01-04", a datetime.date, a
Timestamp with a time zone). Times past midnight (240000 and more, as
night sessions write them) run on into the next day.
"""

from __future__ import annotations

from typing import Any


def hhmmss_text(t: int) -> str:
    """090959 as "09:09:59" (the form of every title and label)."""
    t = int(t)
    return f"{t // 10000:02d}:{t // 100 % 100:02d}:{t % 100:02d}"


def seconds(t: Any) -> Any:
    """Seconds since midnight of HHMMSS integers (an int or a Series)."""
    return t // 10000 * 3600 + t // 100 % 100 * 60 + t % 100


def to_datetime(t: Any, date: Any) -> Any:
    """HHMMSS integers (an int or a Series) on the given day, as
    pandas timestamps (a Timestamp or a datetime64 Series); 0 or negative
    times, which mean "none", become NaT."""
    import pandas as pd
    day = pd.Timestamp(date).normalize()
    if isinstance(t, pd.Series):
        secs = pd.to_timedelta(seconds(t), unit="s")
        out = day + secs
        return out.where(t > 0)
    return day + pd.Timedelta(seconds=seconds(int(t))) if t > 0 else pd.NaT
