// The palette's fuzzy score is the page's one score (every filtered list ranks by it).
export { matchScore, matchTerm, matchTermsScore, queryTerms } from "../markdown/matchScore";
